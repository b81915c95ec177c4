package flash.display {
// Graphics.drawGraphicsData reads the fields by position: keep their order.
public final class GraphicsSolidFill implements IGraphicsFill, IGraphicsData {
    public var alpha:Number = 1.0;
    public var color:uint = 0;
    public function GraphicsSolidFill(color:uint = 0, alpha:Number = 1.0) {
        this.color = color;
        this.alpha = alpha;
    }
}
}
