package flash.desktop {
import __pennon__.stub_getter;
import __pennon__.stub_method;
import __pennon__.stub_setter;
import flash.display.NativeMenu;
public class DockIcon extends InteractiveIcon {
    public function DockIcon() {
        super();
    }
    public function get menu():NativeMenu {
        stub_getter("flash.desktop.DockIcon", "menu");
        return null;
    }
    public function set menu(value:NativeMenu):void {
        stub_setter("flash.desktop.DockIcon", "menu");
    }
    public function bounce(priority:String = "informational"):void {
        stub_method("flash.desktop.DockIcon", "bounce");
    }
}
}
