package flash.display {
public class Shape extends DisplayObject {
    private var _graphics:Graphics;
    public function Shape() {
        super();
    }
    public native function get graphics():Graphics;
}
}
