package flash.system {
import flash.utils.ByteArray;
public final class ApplicationDomain {
    public static const MIN_DOMAIN_MEMORY_LENGTH:uint = 1024;
    public function ApplicationDomain(parentDomain:ApplicationDomain = null) {
        this.init(parentDomain);
    }
    private native function init(parentDomain:ApplicationDomain):void;
    // The natives answer untyped: the compiler drops the package of a native
    // getter's class-typed result.
    private static native function current():Object;
    private native function parent():Object;
    private native function memory():Object;
    public static function get currentDomain():ApplicationDomain {
        return current() as ApplicationDomain;
    }
    public function get parentDomain():ApplicationDomain {
        return this.parent() as ApplicationDomain;
    }
    public function get domainMemory():ByteArray {
        return this.memory() as ByteArray;
    }
    public native function set domainMemory(mem:ByteArray):void;
    public native function getDefinition(name:String):Object;
    public native function hasDefinition(name:String):Boolean;
    private native function definitionNames():Object;
    public function getQualifiedDefinitionNames():Vector.<String> {
        return this.definitionNames() as Vector.<String>;
    }
}
}
