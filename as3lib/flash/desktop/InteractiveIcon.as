package flash.desktop {
import __pennon__.stub_getter;
public class InteractiveIcon extends Icon {
    public function InteractiveIcon() {
        super();
    }
    public function get height():int {
        stub_getter("flash.desktop.InteractiveIcon", "height");
        return 0;
    }
    public function get width():int {
        stub_getter("flash.desktop.InteractiveIcon", "width");
        return 0;
    }
}
}
