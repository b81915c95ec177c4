// The data interfaces of flash.utils: a class implementing IExternalizable
// runs through the interface type, ByteArray and Socket are IDataInput and
// IDataOutput, and reads and writes through interface-typed values reach
// the ByteArray.
import flash.net.Socket;
import flash.utils.ByteArray;
import flash.utils.IDataInput;
import flash.utils.IDataOutput;
import flash.utils.IExternalizable;

class Save implements IExternalizable {
    public var name:String;
    public var score:Int;
    public var writes = 0;

    public function new(name:String, score:Int) {
        this.name = name;
        this.score = score;
    }

    public function writeExternal(output:IDataOutput):Void {
        writes++;
        output.writeUTF(name);
        output.writeInt(score);
    }

    public function readExternal(input:IDataInput):Void {
        name = input.readUTF();
        score = input.readInt();
    }
}

class DataInterfaces {
    static function hex(b:ByteArray):String {
        var s = "";
        for (i in 0...b.length) s += StringTools.hex(b[i], 2);
        return s;
    }

    static function line(name:String, f:Void->Dynamic):Void {
        var r:String;
        try {
            r = Std.string(f());
        } catch (e:flash.errors.Error) {
            r = e.name + " " + e.errorID + " " + e.message;
        }
        flash.Lib.trace(name + ": " + r);
    }

    // Every writer member through the interface type.
    static function writeAll(out:IDataOutput):Void {
        out.endian = flash.utils.Endian.LITTLE_ENDIAN;
        out.writeBoolean(true);
        out.writeByte(-2);
        out.writeShort(0x0102);
        out.writeInt(-3);
        out.writeUnsignedInt(0x80000000);
        out.writeFloat(1.5);
        out.writeDouble(-0.5);
        out.writeUTF("hé");
        out.writeUTFBytes("ab");
        out.writeMultiByte("A", "us-ascii");
        var extra = new ByteArray();
        extra.writeByte(7);
        extra.writeByte(8);
        extra.writeByte(9);
        out.writeBytes(extra, 1, 2);
        out.writeObject(5);
    }

    // Every reader member through the interface type, in the same order.
    static function readAll(input:IDataInput):String {
        var parts:Array<Dynamic> = [input.bytesAvailable, input.endian];
        parts.push(input.readBoolean());
        parts.push(input.readByte());
        parts.push(input.readShort());
        parts.push(input.readInt());
        parts.push(input.readUnsignedInt());
        parts.push(input.readFloat());
        parts.push(input.readDouble());
        parts.push(input.readUTF());
        parts.push(input.readUTFBytes(2));
        parts.push(input.readMultiByte(1, "us-ascii"));
        var into = new ByteArray();
        input.readBytes(into, 0, 2);
        parts.push(hex(into));
        parts.push(input.readObject());
        parts.push(input.bytesAvailable);
        return parts.join(" ");
    }

    static function main():Void {
        var bytes = new ByteArray();
        var socket = new Socket();
        var save = new Save("ann", 7);
        line("is", function() {
            return [
                Std.isOfType(bytes, IDataInput), Std.isOfType(bytes, IDataOutput), Std.isOfType(socket, IDataInput),
                Std.isOfType(socket, IDataOutput), Std.isOfType(save, IExternalizable), Std.isOfType(bytes, IExternalizable),
                Std.isOfType(save, IDataInput)
            ].join(" ");
        });
        line("write", function() {
            writeAll(bytes);
            return hex(bytes) + " " + bytes.position;
        });
        line("read", function() {
            bytes.position = 0;
            return readAll(bytes);
        });
        line("encoding", function() {
            var out:IDataOutput = bytes;
            out.objectEncoding = 0;
            var input:IDataInput = bytes;
            return input.objectEncoding + " " + bytes.objectEncoding;
        });
        line("socket", function() {
            var input:IDataInput = socket;
            var out:IDataOutput = socket;
            out.endian = flash.utils.Endian.LITTLE_ENDIAN;
            return input.endian + " " + input.bytesAvailable + " " + socket.endian;
        });
        line("externalizable", function() {
            var b = new ByteArray();
            var ext:IExternalizable = save;
            ext.writeExternal(b);
            b.position = 0;
            var copy = new Save("", 0);
            var back:IExternalizable = copy;
            back.readExternal(b);
            return hex(b) + " " + copy.name + " " + copy.score + " " + save.writes;
        });
        // writeObject has no externalizable form yet: the object goes out
        // by its public members and writeExternal is not called.
        line("writeObject externalizable", function() {
            var b = new ByteArray();
            var before = save.writes;
            b.writeObject(save);
            b.position = 0;
            var o:Dynamic = b.readObject();
            return hex(b) + " " + (save.writes - before) + " " + o.name + " " + o.score;
        });
    }
}
