package flash.display {
import flash.geom.Matrix;
// Graphics.drawGraphicsData reads the fields by position: keep their order.
public final class GraphicsGradientFill implements IGraphicsFill, IGraphicsData {
    public var alphas:Array;
    public var colors:Array;
    public var focalPointRatio:Number;
    public var matrix:Matrix;
    public var ratios:Array;
    private var _interpolationMethod:String;
    private var _spreadMethod:String;
    private var _type:String;
    public function GraphicsGradientFill(type:String = "linear", colors:Array = null, alphas:Array = null,
                                         ratios:Array = null, matrix:Matrix = null, spreadMethod:String = "pad",
                                         interpolationMethod:String = "rgb", focalPointRatio:Number = 0.0) {
        this._type = type;
        this.colors = colors;
        this.alphas = alphas;
        this.ratios = ratios;
        this.matrix = matrix;
        this._spreadMethod = spreadMethod;
        this._interpolationMethod = interpolationMethod;
        this.focalPointRatio = focalPointRatio;
    }
    public function get type():String {
        return this._type;
    }
    public function set type(value:String):void {
        this._type = value;
    }
    public function get spreadMethod():String {
        return this._spreadMethod;
    }
    public function set spreadMethod(value:String):void {
        this._spreadMethod = value;
    }
    public function get interpolationMethod():String {
        return this._interpolationMethod;
    }
    public function set interpolationMethod(value:String):void {
        this._interpolationMethod = value;
    }
}
}
