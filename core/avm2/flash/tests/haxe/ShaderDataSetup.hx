// ShaderData made from Pixel Bender bytecode written here record by record:
// what it publishes (metadata, name, parameters, inputs) and its failures.
import flash.display.ShaderData;
import flash.utils.ByteArray;
import flash.utils.Endian;

class Kernel {
    public var bytes:ByteArray;

    public function new() {
        bytes = new ByteArray();
        bytes.endian = Endian.LITTLE_ENDIAN;
    }

    function str(s:String) {
        for (i in 0...s.length)
            bytes.writeByte(s.charCodeAt(i));
        bytes.writeByte(0);
    }

    public function name(s:String) {
        bytes.writeByte(0xa4);
        bytes.writeShort(s.length);
        for (i in 0...s.length)
            bytes.writeByte(s.charCodeAt(i));
        return this;
    }

    public function param(qualifier:Int, type:Int, reg:Int, mask:Int, n:String) {
        bytes.writeByte(0xa1);
        bytes.writeByte(qualifier);
        bytes.writeByte(type);
        bytes.writeShort(reg);
        bytes.writeByte(mask);
        str(n);
        return this;
    }

    public function texture(index:Int, channels:Int, n:String) {
        bytes.writeByte(0xa3);
        bytes.writeByte(index);
        bytes.writeByte(channels);
        str(n);
        return this;
    }

    // A float metadata value (type 1), big-endian as the format keeps floats.
    public function metaFloat(key:String, v:Float) {
        bytes.writeByte(0xa0);
        bytes.writeByte(1);
        str(key);
        bytes.endian = Endian.BIG_ENDIAN;
        bytes.writeFloat(v);
        bytes.endian = Endian.LITTLE_ENDIAN;
        return this;
    }

    // An int metadata value (type 8).
    public function metaInt(key:String, v:Int) {
        bytes.writeByte(0xa0);
        bytes.writeByte(8);
        str(key);
        bytes.writeShort(v);
        return this;
    }

    public function metaString(key:String, v:String) {
        bytes.writeByte(0xa0);
        bytes.writeByte(12);
        str(key);
        str(v);
        return this;
    }
}

class ShaderDataSetup {
    static function out(s:String) flash.Lib.trace(s);

    static function make(what:String, k:ByteArray):Dynamic {
        try {
            return new ShaderData(k);
        } catch (e:flash.errors.Error) {
            out(what + ": " + e.name + " " + e.errorID + " " + e.message);
            return null;
        }
    }

    static function show(what:String, p:Dynamic) {
        if (p == null) {
            out(what + ": none");
            return;
        }
        if (Std.isOfType(p, flash.display.ShaderInput))
            out(what + ": input " + p.name + " index " + p.index + " channels " + p.channels + " width " + p.width);
        else
            out(what + ": parameter " + p.name + " index " + p.index + " type " + p.type + " value " + p.value
                + (p.value == null ? "" : " (" + (Std.isOfType(p.value[0], Int) ? "int" : "number") + ")"));
    }

    static function main() {
        // An output and _OutCoord, then two value parameters and two inputs
        // interleaved; metadata of the kernel and of the parameters.
        var k = new Kernel()
            .metaInt("vendorCode", 7)
            .metaString("name", "from metadata")
            .name("Kernel name")
            .param(2, 4, 0, 15, "dst")
            .param(1, 2, 1, 12, "_OutCoord")
            .param(1, 1, 2, 8, "amount")
            .metaFloat("defaultValue", 0.5)
            .metaInt("steps", 3)
            .texture(3, 4, "src")
            .param(1, 1, 3, 8, "whole")
            .metaFloat("defaultValue", 2.0)
            .texture(1, 3, "other")
            .param(1, 4, 4, 15, "plain");
        var d:Dynamic = make("full", k.bytes);
        out("name: " + d.name);
        out("vendorCode: " + d.vendorCode + " (" + (Std.isOfType(d.vendorCode, Int) ? "int" : "other") + ")");
        show("amount", d.amount);
        out("amount.steps: " + d.amount.steps + " (" + (Std.isOfType(d.amount.steps, Array) ? "array" : "other") + ")");
        show("whole", d.whole);
        show("plain", d.plain);
        show("src", d.src);
        show("other", d.other);
        show("dst", d.dst);
        show("_OutCoord", Reflect.field(d, "_OutCoord"));

        // The position is neither used nor moved.
        k.bytes.position = k.bytes.length;
        var again:Dynamic = make("at the end", k.bytes);
        out("at the end: " + again.name + ", position still " + (k.bytes.position == k.bytes.length));

        // Failures.
        make("empty", new ByteArray());
        var cut = new ByteArray();
        cut.writeByte(0xa1);
        cut.writeByte(2);
        make("cut short", cut);
        make("null", null);
        var bad = new ByteArray();
        bad.writeByte(0x3f);
        make("unknown opcode", bad);
    }
}
