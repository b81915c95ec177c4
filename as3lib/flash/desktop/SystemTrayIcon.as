package flash.desktop {
import __pennon__.stub_getter;
import __pennon__.stub_setter;
import flash.display.NativeMenu;
public class SystemTrayIcon extends InteractiveIcon {
    public static const MAX_TIP_LENGTH:Number = 63;
    public function SystemTrayIcon() {
        super();
    }
    public function get menu():NativeMenu {
        stub_getter("flash.desktop.SystemTrayIcon", "menu");
        return null;
    }
    public function set menu(value:NativeMenu):void {
        stub_setter("flash.desktop.SystemTrayIcon", "menu");
    }
    public function get tooltip():String {
        stub_getter("flash.desktop.SystemTrayIcon", "tooltip");
        return null;
    }
    public function set tooltip(value:String):void {
        stub_setter("flash.desktop.SystemTrayIcon", "tooltip");
    }
}
}
