package flash.display {
// An ActionScript 1/2 movie loaded into an ActionScript 3 one.
public class AVM1Movie extends DisplayObject {
    public function AVM1Movie() {
        super();
    }
}
}
