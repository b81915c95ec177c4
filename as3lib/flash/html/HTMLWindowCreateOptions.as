package flash.html {
public class HTMLWindowCreateOptions {
    public function HTMLWindowCreateOptions() {
    }
    public var fullscreen:Boolean = false;
    public var height:Number = NaN;
    public var locationBarVisible:Boolean = false;
    public var menuBarVisible:Boolean = false;
    public var resizable:Boolean = false;
    public var scrollBarsVisible:Boolean = true;
    public var statusBarVisible:Boolean = false;
    public var toolBarVisible:Boolean = false;
    public var width:Number = NaN;
    public var x:Number = NaN;
    public var y:Number = NaN;
}
}
