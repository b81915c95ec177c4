package flash.desktop {
import __pennon__.stub_getter;
import __pennon__.stub_setter;
import flash.events.EventDispatcher;
public class Icon extends EventDispatcher {
    public function Icon() {
        super();
    }
    public function get bitmaps():Array {
        stub_getter("flash.desktop.Icon", "bitmaps");
        return [];
    }
    public function set bitmaps(value:Array):void {
        stub_setter("flash.desktop.Icon", "bitmaps");
    }
}
}
