// A movie that sets the stage and a sprite through the constant classes, as
// compiled AS3 does (StageScaleMode.NO_SCALE, StageAlign.TOP_LEFT,
// BlendMode.ADD): every constant is set and read back, then the last ones
// stay for the picture: a green 20 x 20 square added onto the grey stage at
// its top left, unscaled.
import flash.display.Sprite;

class StageConstants {
    static function out(s:String)
        flash.Lib.trace(s);

    static function constant(cls:String, name:String):Dynamic
        return Reflect.field(Type.resolveClass("flash.display." + cls), name);

    static function attempt(label:String, f:Void->Dynamic) {
        try {
            out(label + " " + Std.string(f()));
        } catch (e:flash.errors.Error) {
            out(label + " " + e.errorID + " " + e.message);
        }
    }

    public static function main() {
        var stage = flash.Lib.current.stage;
        var probe = new Sprite();
        for (n in ["ADD", "ALPHA", "DARKEN", "DIFFERENCE", "ERASE", "HARDLIGHT", "INVERT", "LAYER", "LIGHTEN", "MULTIPLY",
            "NORMAL", "OVERLAY", "SCREEN", "SHADER", "SUBTRACT"])
            attempt("blendMode " + n, function() {
                probe.blendMode = constant("BlendMode", n);
                return probe.blendMode;
            });
        for (n in ["EXACT_FIT", "NO_BORDER", "SHOW_ALL", "NO_SCALE"])
            attempt("scaleMode " + n, function() {
                stage.scaleMode = constant("StageScaleMode", n);
                return stage.scaleMode;
            });
        for (n in ["BOTTOM", "BOTTOM_LEFT", "BOTTOM_RIGHT", "LEFT", "RIGHT", "TOP", "TOP_RIGHT", "TOP_LEFT"])
            attempt("align " + n, function() {
                stage.align = constant("StageAlign", n);
                return stage.align;
            });
        for (n in ["LOW", "MEDIUM", "HIGH", "BEST", "HIGH_8X8", "HIGH_16X16", "HIGH_16X16_LINEAR", "HIGH_8X8_LINEAR"])
            attempt("quality " + n, function() {
                stage.quality = constant("StageQuality", n);
                return stage.quality;
            });
        attempt("displayState NORMAL", function() {
            stage.displayState = constant("StageDisplayState", "NORMAL");
            return stage.displayState;
        });
        var square = new Sprite();
        square.graphics.beginFill(0x008000);
        square.graphics.drawRect(0, 0, 20, 20);
        square.blendMode = constant("BlendMode", "ADD");
        flash.Lib.current.addChild(square);
        out("square " + square.blendMode);
    }
}
