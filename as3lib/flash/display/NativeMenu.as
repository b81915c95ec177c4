package flash.display {
import flash.events.EventDispatcher;
// The base of the context menu; the player shows no other native menu.
public class NativeMenu extends EventDispatcher {
    public function NativeMenu() {
        super();
    }
}
}
