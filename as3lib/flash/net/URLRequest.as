package flash.net {
public final class URLRequest {
    // Read by the natives in this order: url, contentType, requestHeaders,
    // digest, method, data.
    private var _url:String;
    private var _contentType:String = "application/x-www-form-urlencoded";
    private var _requestHeaders:Array = [];
    private var _digest:String;
    private var _method:String = "GET";
    private var _data:Object;
    public function URLRequest(url:String = null) {
        this._url = url;
    }
    public function get url():String {
        return this._url;
    }
    public function set url(value:String):void {
        this._url = value;
    }
    public function get contentType():String {
        return this._contentType;
    }
    public function set contentType(value:String):void {
        this._contentType = value;
    }
    public function get requestHeaders():Array {
        return this._requestHeaders;
    }
    public function set requestHeaders(value:Array):void {
        this._requestHeaders = value;
    }
    public function get digest():String {
        return this._digest;
    }
    public function set digest(value:String):void {
        this._digest = value;
    }
    public function get method():String {
        return this._method;
    }
    public function set method(value:String):void {
        if (value != "GET" && value != "get" && value != "POST" && value != "post")
            throw new ArgumentError("Error #2008: Parameter method must be one of the accepted values.", 2008);
        this._method = value;
    }
    public function get data():Object {
        return this._data;
    }
    public function set data(value:Object):void {
        this._data = value;
    }
}
}
