package flash.display {
// Graphics.drawGraphicsData reads the fields by position: keep their order.
public final class GraphicsPath implements IGraphicsPath, IGraphicsData {
    public var commands:Vector.<int>;
    public var data:Vector.<Number>;
    private var _winding:String;
    public function GraphicsPath(commands:Vector.<int> = null, data:Vector.<Number> = null,
                                 winding:String = "evenOdd") {
        this.commands = commands;
        this.data = data;
        this.winding = winding;
    }
    public function get winding():String {
        return this._winding;
    }
    public function set winding(value:String):void {
        if (value != GraphicsPathWinding.EVEN_ODD && value != GraphicsPathWinding.NON_ZERO)
            Error.throwError(ArgumentError, 2008, "winding");
        this._winding = value;
    }
    private function push(command:int, values:Array):void {
        if (this.commands == null) this.commands = new Vector.<int>();
        if (this.data == null) this.data = new Vector.<Number>();
        this.commands.push(command);
        for (var i:int = 0; i < values.length; i++) this.data.push(values[i]);
    }
    public function moveTo(x:Number, y:Number):void {
        this.push(GraphicsPathCommand.MOVE_TO, [x, y]);
    }
    public function lineTo(x:Number, y:Number):void {
        this.push(GraphicsPathCommand.LINE_TO, [x, y]);
    }
    public function curveTo(controlX:Number, controlY:Number, anchorX:Number, anchorY:Number):void {
        this.push(GraphicsPathCommand.CURVE_TO, [controlX, controlY, anchorX, anchorY]);
    }
    public function cubicCurveTo(controlX1:Number, controlY1:Number, controlX2:Number, controlY2:Number,
                                 anchorX:Number, anchorY:Number):void {
        this.push(GraphicsPathCommand.CUBIC_CURVE_TO, [controlX1, controlY1, controlX2, controlY2, anchorX, anchorY]);
    }
    public function wideMoveTo(x:Number, y:Number):void {
        this.push(GraphicsPathCommand.WIDE_MOVE_TO, [0, 0, x, y]);
    }
    public function wideLineTo(x:Number, y:Number):void {
        this.push(GraphicsPathCommand.WIDE_LINE_TO, [0, 0, x, y]);
    }
}
}
