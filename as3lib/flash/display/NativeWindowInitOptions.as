package flash.display {
public class NativeWindowInitOptions {
    public function NativeWindowInitOptions() {
    }
    public var maximizable:Boolean = true;
    public var minimizable:Boolean = true;
    public var owner:NativeWindow;
    public var renderMode:String;
    public var resizable:Boolean = true;
    public var systemChrome:String = "standard";
    public var transparent:Boolean = false;
    public var type:String = "normal";
}
}
