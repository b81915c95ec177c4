package flash.accessibility {
public class AccessibilityProperties {
    public function AccessibilityProperties() {
    }
    public var description:String = "";
    public var forceSimple:Boolean = false;
    public var name:String = "";
    public var noAutoLabeling:Boolean = false;
    public var shortcut:String = "";
    public var silent:Boolean = false;
}
}
