package flash.utils {
public native function setInterval(closure:Function, delay:Number, ...arguments):uint;
}
