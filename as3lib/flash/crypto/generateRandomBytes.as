package flash.crypto {
import flash.utils.ByteArray;
public native function generateRandomBytes(numberRandomBytes:uint):ByteArray;
}
