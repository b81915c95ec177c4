package flash.display3D.textures {
import __pennon__.stub_method;
import flash.events.EventDispatcher;
public class TextureBase extends EventDispatcher {
    public function TextureBase() {
        super();
    }
    public function dispose():void {
        stub_method("flash.display3D.textures.TextureBase", "dispose");
    }
}
}
