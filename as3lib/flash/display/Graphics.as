package flash.display {
import __pennon__.stub_method;
import flash.geom.Matrix;
public final class Graphics {
    public native function beginFill(color:uint, alpha:Number = 1):void;
    public native function beginGradientFill(type:String, colors:Array, alphas:Array, ratios:Array, matrix:Matrix = null, spreadMethod:String = "pad", interpolationMethod:String = "rgb", focalPointRatio:Number = 0):void;
    public native function beginBitmapFill(bitmap:BitmapData, matrix:Matrix = null, repeat:Boolean = true, smooth:Boolean = false):void;
    public native function endFill():void;
    public native function lineStyle(thickness:Number = 0 / 0, color:uint = 0, alpha:Number = 1, pixelHinting:Boolean = false, scaleMode:String = "normal", caps:String = null, joints:String = null, miterLimit:Number = 3):void;
    public native function lineGradientStyle(type:String, colors:Array, alphas:Array, ratios:Array, matrix:Matrix = null, spreadMethod:String = "pad", interpolationMethod:String = "rgb", focalPointRatio:Number = 0):void;
    public native function lineBitmapStyle(bitmap:BitmapData, matrix:Matrix = null, repeat:Boolean = true, smooth:Boolean = false):void;
    public native function moveTo(x:Number, y:Number):void;
    public native function lineTo(x:Number, y:Number):void;
    public native function curveTo(controlX:Number, controlY:Number, anchorX:Number, anchorY:Number):void;
    public native function cubicCurveTo(controlX1:Number, controlY1:Number, controlX2:Number, controlY2:Number, anchorX:Number, anchorY:Number):void;
    public native function drawRect(x:Number, y:Number, width:Number, height:Number):void;
    public native function drawRoundRect(x:Number, y:Number, width:Number, height:Number, ellipseWidth:Number, ellipseHeight:Number = 0 / 0):void;
    public native function drawRoundRectComplex(x:Number, y:Number, width:Number, height:Number, topLeftRadius:Number, topRightRadius:Number, bottomLeftRadius:Number, bottomRightRadius:Number):void;
    public native function drawCircle(x:Number, y:Number, radius:Number):void;
    public native function drawEllipse(x:Number, y:Number, width:Number, height:Number):void;
    public native function clear():void;
    public native function copyFrom(sourceGraphics:Graphics):void;
    public native function drawPath(commands:Vector.<int>, data:Vector.<Number>, winding:String = "evenOdd"):void;
    public native function drawTriangles(vertices:Vector.<Number>, indices:Vector.<int> = null, uvtData:Vector.<Number> = null, culling:String = "none"):void;
    public native function drawGraphicsData(graphicsData:Vector.<IGraphicsData>):void;
    // The native answers untyped: the compiler drops the package of a
    // native's class-typed result.
    private native function graphicsData(recurse:Boolean):Object;
    public function readGraphicsData(recurse:Boolean = true):Vector.<IGraphicsData> {
        return this.graphicsData(recurse) as Vector.<IGraphicsData>;
    }
    public function beginShaderFill(shader:Shader, matrix:Matrix = null):void {
        stub_method("flash.display.Graphics", "beginShaderFill");
    }
    public function lineShaderStyle(shader:Shader, matrix:Matrix = null):void {
        stub_method("flash.display.Graphics", "lineShaderStyle");
    }
}
}
