package flash.html {
public final class HTMLHistoryItem {
    public function HTMLHistoryItem(url:String, originalUrl:String, isPost:Boolean, title:String) {
        this._url = url; this._originalUrl = originalUrl; this._isPost = isPost; this._title = title;
    }
    private var _isPost:Boolean;
    public function get isPost():Boolean { return this._isPost; }
    private var _originalUrl:String;
    public function get originalUrl():String { return this._originalUrl; }
    private var _title:String;
    public function get title():String { return this._title; }
    private var _url:String;
    public function get url():String { return this._url; }
}
}
