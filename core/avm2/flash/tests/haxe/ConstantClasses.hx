// The constant classes a compiled movie reads by name (haxe inlines them, so
// they are reached here at run time): each resolved by name, its constants
// listed by describeType and read with Reflect.field, one line each.
class ConstantClasses {
    static var names = [
        "flash.display.ActionScriptVersion",
        "flash.display.BlendMode",
        "flash.display.ColorCorrection",
        "flash.display.ColorCorrectionSupport",
        "flash.display.StageAlign",
        "flash.display.StageDisplayState",
        "flash.display.StageQuality",
        "flash.display.StageScaleMode",
        "flash.display.SWFVersion",
        "flash.events.EventPhase",
        "flash.events.GesturePhase",
        "flash.events.SoftKeyboardTrigger",
        "flash.events.ThrottleType",
        "flash.text.TextColorType",
        "flash.text.TextDisplayMode",
        "flash.text.TextInteractionMode",
        "flash.text.engine.BreakOpportunity",
        "flash.text.engine.CFFHinting",
        "flash.text.engine.DigitCase",
        "flash.text.engine.DigitWidth",
        "flash.text.engine.JustificationStyle",
        "flash.text.engine.Kerning",
        "flash.text.engine.LigatureLevel",
        "flash.text.engine.LineJustification",
        "flash.text.engine.RenderingMode",
        "flash.text.engine.TypographicCase",
        "flash.media.H264Level",
        "flash.media.H264Profile",
        "flash.media.MicrophoneEnhancedMode",
        "flash.media.SoundCodec",
        "flash.media.StageVideoAvailability",
        "flash.media.VideoCodec",
        "flash.media.VideoStatus",
        "flash.net.NetGroupReceiveMode",
        "flash.net.NetGroupReplicationStrategy",
        "flash.net.NetGroupSendMode",
        "flash.net.NetGroupSendResult",
        "flash.net.NetStreamAppendBytesAction",
        "flash.net.NetStreamPlayTransitions",
        "flash.net.SharedObjectFlushStatus",
        "flash.net.drm.AuthenticationMethod",
        "flash.net.drm.LoadVoucherSetting",
        "flash.system.IMEConversionMode",
        "flash.system.ImageDecodingPolicy",
        "flash.system.MessageChannelState",
        "flash.system.SecurityPanel",
        "flash.system.SystemUpdaterType",
        "flash.system.TouchscreenType",
        "flash.system.WorkerState",
        "flash.ui.KeyLocation",
        "flash.ui.KeyboardType",
        "flash.printing.PrintJobOrientation",
        "flash.globalization.DateTimeNameContext",
        "flash.globalization.DateTimeNameStyle",
        "flash.globalization.DateTimeStyle",
        "flash.globalization.NationalDigitsType"
    ];

    static function out(s:String)
        flash.Lib.trace(s);

    public static function main() {
        var byName:Dynamic = (untyped __global__["flash.utils.getDefinitionByName"]);
        var describe:Dynamic = (untyped __global__["flash.utils.describeType"]);
        for (n in names) {
            var cls:Dynamic = Type.resolveClass(n);
            if (cls == null) {
                out("missing " + n);
                continue;
            }
            if (byName(n) != cls) out("byName differs " + n);
            var x:Dynamic = describe(cls);
            var lines = [];
            var kids:Dynamic = x.child("constant");
            for (i in 0...kids.length()) {
                var k:Dynamic = kids[i];
                var name:String = k.attribute("name").toString();
                var v:Dynamic = Reflect.field(cls, name);
                lines.push(name + " " + k.attribute("type").toString() + " " + Std.string(v));
            }
            // Nothing but constants: no variables, methods or accessors of its own.
            var others = x.child("variable").length() + x.child("method").length();
            lines.sort(function(a, b) return a < b ? -1 : a > b ? 1 : 0);
            out(n + " others=" + others + " " + lines.join(", "));
        }
        out("done");
    }
}
