package flash.display {
public class Shape extends DisplayObject {
    public native function get graphics():Graphics;
}
}
