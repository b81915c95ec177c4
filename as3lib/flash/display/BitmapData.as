package flash.display {
import flash.geom.Rectangle;
import flash.geom.Point;
import flash.geom.Matrix;
import flash.geom.ColorTransform;
import flash.utils.ByteArray;
import flash.filters.BitmapFilter;
import flash.filters.ShaderFilter;
import __pennon__.stub_method;
public class BitmapData implements IBitmapDrawable {
    public function BitmapData(width:int, height:int, transparent:Boolean = true, fillColor:uint = 4294967295) {
        this.init(width, height, transparent, fillColor);
    }
    private native function init(width:int, height:int, transparent:Boolean, fillColor:uint):void;
    public native function get width():int;
    public native function get height():int;
    public native function get transparent():Boolean;
    public native function get rect():Rectangle;
    public native function getPixel(x:int, y:int):uint;
    public native function getPixel32(x:int, y:int):uint;
    public native function setPixel(x:int, y:int, color:uint):void;
    public native function setPixel32(x:int, y:int, color:uint):void;
    public native function getPixels(rect:Rectangle):ByteArray;
    public native function copyPixelsToByteArray(rect:Rectangle, data:ByteArray):void;
    public native function setPixels(rect:Rectangle, inputByteArray:ByteArray):void;
    // The compiler names a native's Vector return type in a form the loader
    // can't resolve; the native answers through an untyped private.
    public function getVector(rect:Rectangle):Vector.<uint> {
        return Vector.<uint>(this.readVector(rect));
    }
    private native function readVector(rect:Rectangle):Object;
    public native function setVector(rect:Rectangle, inputVector:Vector.<uint>):void;
    public native function dispose():void;
    public native function clone():BitmapData;
    public native function lock():void;
    public native function unlock(changeRect:Rectangle = null):void;

    // Counts of each channel's values over the rectangle, in the order red,
    // green, blue, alpha.
    public function histogram(hRect:Rectangle = null):Vector.<Vector.<Number>> {
        var area:Rectangle = hRect == null ? this.rect : hRect;
        var bytes:ByteArray = this.getPixels(area);
        var a:Vector.<Number> = new Vector.<Number>(256);
        var r:Vector.<Number> = new Vector.<Number>(256);
        var g:Vector.<Number> = new Vector.<Number>(256);
        var b:Vector.<Number> = new Vector.<Number>(256);
        bytes.position = 0;
        while (bytes.bytesAvailable >= 4) {
            a[bytes.readUnsignedByte()] += 1;
            r[bytes.readUnsignedByte()] += 1;
            g[bytes.readUnsignedByte()] += 1;
            b[bytes.readUnsignedByte()] += 1;
        }
        var out:Vector.<Vector.<Number>> = new Vector.<Vector.<Number>>();
        out.push(r);
        out.push(g);
        out.push(b);
        out.push(a);
        return out;
    }

    public native function draw(source:IBitmapDrawable, matrix:Matrix = null, colorTransform:ColorTransform = null, blendMode:String = null, clipRect:Rectangle = null, smoothing:Boolean = false):void;
    public native function drawWithQuality(source:IBitmapDrawable, matrix:Matrix = null, colorTransform:ColorTransform = null, blendMode:String = null, clipRect:Rectangle = null, smoothing:Boolean = false, quality:String = null):void;
    public native function applyFilter(sourceBitmapData:BitmapData, sourceRect:Rectangle, destPoint:Point, filter:BitmapFilter):void;

    // The area a filter's output covers: the source rectangle itself.
    public function generateFilterRect(sourceRect:Rectangle, filter:BitmapFilter):Rectangle {
        // A kernel's output covers the whole bitmap.
        if (filter is ShaderFilter) return this.rect.clone();
        stub_method("flash.display.BitmapData", "generateFilterRect");
        return new Rectangle(sourceRect.x, sourceRect.y, sourceRect.width, sourceRect.height);
    }

    public native function copyPixels(sourceBitmapData:BitmapData, sourceRect:Rectangle, destPoint:Point, alphaBitmapData:BitmapData = null, alphaPoint:Point = null, mergeAlpha:Boolean = false):void;
    public native function copyChannel(sourceBitmapData:BitmapData, sourceRect:Rectangle, destPoint:Point, sourceChannel:uint, destChannel:uint):void;
    public native function merge(sourceBitmapData:BitmapData, sourceRect:Rectangle, destPoint:Point, redMultiplier:uint, greenMultiplier:uint, blueMultiplier:uint, alphaMultiplier:uint):void;
    public native function paletteMap(sourceBitmapData:BitmapData, sourceRect:Rectangle, destPoint:Point, redArray:Array = null, greenArray:Array = null, blueArray:Array = null, alphaArray:Array = null):void;
    public native function threshold(sourceBitmapData:BitmapData, sourceRect:Rectangle, destPoint:Point, operation:String, threshold:uint, color:uint = 0, mask:uint = 4294967295, copySource:Boolean = false):uint;
    public native function pixelDissolve(sourceBitmapData:BitmapData, sourceRect:Rectangle, destPoint:Point, randomSeed:int = 0, numPixels:int = 0, fillColor:uint = 0):int;
    public native function compare(otherBitmapData:BitmapData):Object;
    public native function encode(rect:Rectangle, compressor:Object, byteArray:ByteArray = null):ByteArray;

    public native function fillRect(rect:Rectangle, color:uint):void;
    public native function floodFill(x:int, y:int, color:uint):void;
    public native function colorTransform(rect:Rectangle, colorTransform:ColorTransform):void;
    public native function scroll(x:int, y:int):void;
    public native function noise(randomSeed:int, low:uint = 0, high:uint = 255, channelOptions:uint = 7, grayScale:Boolean = false):void;
    public native function perlinNoise(baseX:Number, baseY:Number, numOctaves:uint, randomSeed:int, stitch:Boolean, fractalNoise:Boolean, channelOptions:uint = 7, grayScale:Boolean = false, offsets:Array = null):void;
    public native function getColorBoundsRect(mask:uint, color:uint, findColor:Boolean = true):Rectangle;
    public native function hitTest(firstPoint:Point, firstAlphaThreshold:uint, secondObject:Object, secondBitmapDataPoint:Point = null, secondAlphaThreshold:uint = 1):Boolean;
}
}
