package flash.html {
import __pennon__.stub_constructor;
import flash.display.Sprite;
import flash.net.URLRequest;
import flash.system.ApplicationDomain;
public class HTMLLoader extends Sprite {
    public function HTMLLoader() {
        super();
        stub_constructor("flash.html.HTMLLoader");
    }
    public static function get isSupported():Boolean { return false; }
    public static function get pdfCapability():int { return 3201; }
    public static function get swfCapability():int { return 3219; }
    private var _authenticate:Boolean = true;
    public function get authenticate():Boolean { return this._authenticate; }
    public function set authenticate(value:Boolean):void { this._authenticate = value; }
    private var _cacheResponse:Boolean = true;
    public function get cacheResponse():Boolean { return this._cacheResponse; }
    public function set cacheResponse(value:Boolean):void { this._cacheResponse = value; }
    private var _contentHeight:Number = 0;
    public function get contentHeight():Number { return this._contentHeight; }
    public function set contentHeight(value:Number):void { this._contentHeight = value; }
    private var _contentWidth:Number = 0;
    public function get contentWidth():Number { return this._contentWidth; }
    public function set contentWidth(value:Number):void { this._contentWidth = value; }
    private var _hasFocusableContent:Boolean = false;
    public function get hasFocusableContent():Boolean { return this._hasFocusableContent; }
    public function set hasFocusableContent(value:Boolean):void { this._hasFocusableContent = value; }
    private var _historyLength:uint = 0;
    public function get historyLength():uint { return this._historyLength; }
    public function set historyLength(value:uint):void { this._historyLength = value; }
    private var _historyPosition:uint = 0;
    public function get historyPosition():uint { return this._historyPosition; }
    public function set historyPosition(value:uint):void { this._historyPosition = value; }
    private var _htmlHost:HTMLHost;
    public function get htmlHost():HTMLHost { return this._htmlHost; }
    public function set htmlHost(value:HTMLHost):void { this._htmlHost = value; }
    private var _idleTimeout:Number = 0;
    public function get idleTimeout():Number { return this._idleTimeout; }
    public function set idleTimeout(value:Number):void { this._idleTimeout = value; }
    private var _loaded:Boolean = false;
    public function get loaded():Boolean { return this._loaded; }
    public function set loaded(value:Boolean):void { this._loaded = value; }
    private var _location:String;
    public function get location():String { return this._location; }
    public function set location(value:String):void { this._location = value; }
    private var _manageCookies:Boolean = true;
    public function get manageCookies():Boolean { return this._manageCookies; }
    public function set manageCookies(value:Boolean):void { this._manageCookies = value; }
    private var _navigateInSystemBrowser:Boolean = false;
    public function get navigateInSystemBrowser():Boolean { return this._navigateInSystemBrowser; }
    public function set navigateInSystemBrowser(value:Boolean):void { this._navigateInSystemBrowser = value; }
    private var _paintsDefaultBackground:Boolean = true;
    public function get paintsDefaultBackground():Boolean { return this._paintsDefaultBackground; }
    public function set paintsDefaultBackground(value:Boolean):void { this._paintsDefaultBackground = value; }
    private var _placeLoadStringContentInApplicationSandbox:Boolean = false;
    public function get placeLoadStringContentInApplicationSandbox():Boolean { return this._placeLoadStringContentInApplicationSandbox; }
    public function set placeLoadStringContentInApplicationSandbox(value:Boolean):void { this._placeLoadStringContentInApplicationSandbox = value; }
    private var _runtimeApplicationDomain:ApplicationDomain;
    public function get runtimeApplicationDomain():ApplicationDomain { return this._runtimeApplicationDomain; }
    public function set runtimeApplicationDomain(value:ApplicationDomain):void { this._runtimeApplicationDomain = value; }
    private var _scrollH:Number = 0;
    public function get scrollH():Number { return this._scrollH; }
    public function set scrollH(value:Number):void { this._scrollH = value; }
    private var _scrollV:Number = 0;
    public function get scrollV():Number { return this._scrollV; }
    public function set scrollV(value:Number):void { this._scrollV = value; }
    private var _textEncodingFallback:String;
    public function get textEncodingFallback():String { return this._textEncodingFallback; }
    public function set textEncodingFallback(value:String):void { this._textEncodingFallback = value; }
    private var _textEncodingOverride:String;
    public function get textEncodingOverride():String { return this._textEncodingOverride; }
    public function set textEncodingOverride(value:String):void { this._textEncodingOverride = value; }
    private var _useCache:Boolean = true;
    public function get useCache():Boolean { return this._useCache; }
    public function set useCache(value:Boolean):void { this._useCache = value; }
    private var _userAgent:String;
    public function get userAgent():String { return this._userAgent; }
    public function set userAgent(value:String):void { this._userAgent = value; }
    private var _window:Object;
    public function get window():Object { return this._window; }
    public function set window(value:Object):void { this._window = value; }
    public function cancelLoad():void {}
    public function getHistoryAt(position:uint):HTMLHistoryItem { return null; }
    public function historyBack():void {}
    public function historyForward():void {}
    public function historyGo(steps:int):void {}
    public function load(urlRequestToLoad:URLRequest):void {}
    public function loadString(htmlContent:String):void {}
    public function reload():void {}
}
}
