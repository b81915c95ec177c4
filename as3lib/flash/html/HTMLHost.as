package flash.html {
import flash.geom.Rectangle;
public class HTMLHost {
    public function HTMLHost(defaultBehaviors:Boolean = true) {
    }
    private var _htmlLoader:HTMLLoader;
    public function get htmlLoader():HTMLLoader { return this._htmlLoader; }
    public function set htmlLoader(value:HTMLLoader):void { this._htmlLoader = value; }
    private var _windowRect:Rectangle;
    public function get windowRect():Rectangle { return this._windowRect; }
    public function set windowRect(value:Rectangle):void { this._windowRect = value; }
    public function createWindow(windowCreateOptions:HTMLWindowCreateOptions):HTMLLoader { return null; }
    public function updateLocation(locationURL:String):void {}
    public function updateStatus(status:String):void {}
    public function updateTitle(title:String):void {}
    public function windowBlur():void {}
    public function windowClose():void {}
    public function windowFocus():void {}
}
}
