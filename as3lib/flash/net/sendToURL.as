package flash.net {
public native function sendToURL(request:URLRequest):void;
}
