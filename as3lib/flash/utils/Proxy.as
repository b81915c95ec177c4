package flash.utils {
import flash.errors.IllegalOperationError;

// Its subclasses answer the machine's property operations through these
// methods; the machine reaches them by their place in the method table, so
// their order is fixed.
public class Proxy {
    flash_proxy function getProperty(name:*):* {
        Error.throwError(IllegalOperationError, 2088, "getProperty");
    }
    flash_proxy function setProperty(name:*, value:*):void {
        Error.throwError(IllegalOperationError, 2088, "setProperty");
    }
    flash_proxy function callProperty(name:*, ...rest):* {
        Error.throwError(IllegalOperationError, 2088, "callProperty");
    }
    flash_proxy function hasProperty(name:*):Boolean {
        Error.throwError(IllegalOperationError, 2088, "hasProperty");
        return false;
    }
    flash_proxy function deleteProperty(name:*):Boolean {
        Error.throwError(IllegalOperationError, 2088, "deleteProperty");
        return false;
    }
    flash_proxy function getDescendants(name:*):* {
        Error.throwError(IllegalOperationError, 2088, "getDescendants");
    }
    flash_proxy function nextNameIndex(index:int):int {
        Error.throwError(IllegalOperationError, 2088, "nextNameIndex");
        return 0;
    }
    flash_proxy function nextName(index:int):String {
        Error.throwError(IllegalOperationError, 2088, "nextName");
        return null;
    }
    flash_proxy function nextValue(index:int):* {
        Error.throwError(IllegalOperationError, 2088, "nextValue");
    }
    flash_proxy native function isAttribute(name:*):Boolean;
}
}
