package {
import flash.display.Sprite;
import flash.utils.ByteArray;

// Objects stored where int, uint, Number or String is declared convert
// through their valueOf or toString, on typed Vector elements as on typed
// variables; what those throw is the script's to catch. Then the LoaderInfo
// that preloaders and ad services read through the stage.
public class TypedStores extends Sprite {
    public var count:int;
    public var label:String;

    public function TypedStores() {
        var seven:Object = {valueOf: function():Number { return 7.5; }, toString: function():String { return "seven"; }};
        var vi:Vector.<int> = new <int>[0, 0];
        var vu:Vector.<uint> = new <uint>[0];
        var vn:Vector.<Number> = new <Number>[0];
        var vs:Vector.<String> = new <String>[""];
        vi[0] = seven;
        vi[vi.length] = seven;
        vu[0] = seven;
        vn[0] = seven;
        vs[0] = seven;
        trace("int " + vi.join(",") + " uint " + vu[0] + " Number " + vn[0] + " String " + vs[0]);
        var plain:Object = {};
        vn[0] = plain;
        vs[0] = plain;
        trace("plain Number " + vn[0] + " String " + vs[0]);
        var bad:Object = {valueOf: function():Number { throw new Error("no number"); },
                          toString: function():String { throw new Error("no text"); }};
        try { vi[1] = bad; trace("int stored " + vi[1]); } catch (e:Error) { trace("int caught " + e.message + " kept " + vi[1]); }
        try { vs[0] = bad; trace("String stored"); } catch (e:Error) { trace("String caught " + e.message); }
        var vp:Vector.<int> = new <int>[];
        vp.push(seven);
        vp.unshift(seven, "3");
        vp.splice(1, 0, seven);
        var made:Vector.<Number> = Vector.<Number>([seven, "2.5"]);
        var texts:Vector.<String> = new Vector.<String>();
        texts.push(seven);
        var bytes:ByteArray = new ByteArray();
        bytes.length = 1;
        var untyped:Object = bytes;
        untyped[0] = seven;
        var vdyn:Object = vn;
        vdyn[0] = seven;
        trace("other stores " + vp.join(",") + " " + made.join(",") + " " + texts[0] + " " + bytes[0] + " " + vn[0]);
        var self:Object = this;
        self["count"] = seven;
        self["label"] = seven;
        trace("slots " + count + " " + label);
        try { self["count"] = bad; } catch (e:Error) { trace("slot caught " + e.message + " kept " + count); }
        trace("root.loaderInfo " + (root.loaderInfo != null) + " parameters " + (root.loaderInfo.parameters != null));
        trace("stage.loaderInfo " + (stage.loaderInfo != null) + " same " + (stage.loaderInfo == root.loaderInfo) +
              " bytesLoaded " + (stage.loaderInfo.bytesLoaded == stage.loaderInfo.bytesTotal) + " url " +
              (stage.loaderInfo.url == loaderInfo.url));
    }
}
}
