// ApplicationDomain from a movie: the domainMemory property and its limits,
// current and parent domains, definitions by qualified name, and the byte
// array's compare-and-swap members. Flash only: the lines are in the test.
import flash.system.ApplicationDomain;
import flash.utils.ByteArray;

class DomainApi {
    static function bytes(n:Int):ByteArray {
        var b = new ByteArray();
        b.length = n;
        return b;
    }

    static function error(f:Void->Void):String {
        try {
            f();
            return "ok";
        } catch (e:flash.errors.Error) {
            return e.name + " " + e.errorID;
        }
    }

    static function main():Void {
        var d = ApplicationDomain.currentDomain;
        Out.line("minimum: " + ApplicationDomain.MIN_DOMAIN_MEMORY_LENGTH);
        Out.line("default memory: " + (d.domainMemory == null));
        Out.line("1023 bytes: " + error(function() d.domainMemory = bytes(1023)) + " " + (d.domainMemory == null));
        var m = bytes(1024);
        Out.line("1024 bytes: " + error(function() d.domainMemory = m) + " " + (d.domainMemory == m)
            + " " + (ApplicationDomain.currentDomain.domainMemory == m));
        d.domainMemory = null;
        Out.line("null: " + (d.domainMemory == null));
        Out.line("current: " + (ApplicationDomain.currentDomain != ApplicationDomain.currentDomain));
        Out.line("parent of new: " + (new ApplicationDomain().parentDomain == null));
        var child = new ApplicationDomain(d);
        Out.line("parent of child: " + (child.parentDomain != null) + " " + (child.parentDomain != d)
            + " " + (child.domainMemory == null));
        Out.line("has: " + d.hasDefinition("flash.utils.ByteArray") + " " + d.hasDefinition("flash.utils::ByteArray")
            + " " + d.hasDefinition("DomainApi") + " " + d.hasDefinition("Vector.<flash.utils.ByteArray>")
            + " " + d.hasDefinition("__AS3__.vec::Vector.<Vector.<DomainApi>>") + " " + d.hasDefinition("no.Such")
            + " " + d.hasDefinition(null));
        Out.line("child has: " + child.hasDefinition("DomainApi") + " " + new ApplicationDomain().hasDefinition("DomainApi"));
        Out.line("get: " + (d.getDefinition("flash.utils.ByteArray") == ByteArray) + " "
            + (d.getDefinition("DomainApi") == DomainApi) + " " + (d.getDefinition("flash.system::ApplicationDomain") == ApplicationDomain) + " " + Std.isOfType(new flash.Vector<Int>(), d.getDefinition("Vector.<int>")) + " " + Std.isOfType(new flash.Vector<Int>(), d.getDefinition("Vector.<uint>")));
        Out.line("get missing: " + error(function() d.getDefinition("no.Such")) + " " + error(function() d.getDefinition(null)));
        var names = d.getQualifiedDefinitionNames();
        Out.line("names: " + (names.indexOf("DomainApi") >= 0) + " " + (names.indexOf("Out") >= 0)
            + " " + (names.indexOf("flash.utils::ByteArray") >= 0));

        var b = bytes(8);
        b.endian = flash.utils.Endian.LITTLE_ENDIAN;
        b.writeInt(7);
        Out.line("swap int: " + b.atomicCompareAndSwapIntAt(0, 7, 9) + " " + b.atomicCompareAndSwapIntAt(0, 7, 11) + " "
            + b[0] + " " + error(function() b.atomicCompareAndSwapIntAt(2, 0, 1)) + " "
            + error(function() b.atomicCompareAndSwapIntAt(8, 0, 1)));
        Out.line("swap length: " + b.atomicCompareAndSwapLength(8, 16) + " " + b.length + " "
            + b.atomicCompareAndSwapLength(8, 4) + " " + b.length);
        Out.line("shareable: " + b.shareable + " " + (b.shareable = true) + " " + b.shareable);
    }
}
