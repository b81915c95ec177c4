package flash.display {
public class Shape extends DisplayObject {
    private var _graphics:Graphics;
    public native function get graphics():Graphics;
}
}
