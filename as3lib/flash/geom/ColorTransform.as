package flash.geom {
public class ColorTransform {
    public var redMultiplier:Number;
    public var greenMultiplier:Number;
    public var blueMultiplier:Number;
    public var alphaMultiplier:Number;
    public var redOffset:Number;
    public var greenOffset:Number;
    public var blueOffset:Number;
    public var alphaOffset:Number;
    public function ColorTransform(redMultiplier:Number = 1, greenMultiplier:Number = 1, blueMultiplier:Number = 1, alphaMultiplier:Number = 1, redOffset:Number = 0, greenOffset:Number = 0, blueOffset:Number = 0, alphaOffset:Number = 0) {
        this.redMultiplier = redMultiplier;
        this.greenMultiplier = greenMultiplier;
        this.blueMultiplier = blueMultiplier;
        this.alphaMultiplier = alphaMultiplier;
        this.redOffset = redOffset;
        this.greenOffset = greenOffset;
        this.blueOffset = blueOffset;
        this.alphaOffset = alphaOffset;
    }
    public native function get color():uint;
    public native function set color(c:uint):void;
    // Applies second first, then this: offsets with the multipliers from before.
    public function concat(second:ColorTransform):void {
        redOffset = second.redOffset * redMultiplier + redOffset;
        greenOffset = second.greenOffset * greenMultiplier + greenOffset;
        blueOffset = second.blueOffset * blueMultiplier + blueOffset;
        alphaOffset = second.alphaOffset * alphaMultiplier + alphaOffset;
        redMultiplier *= second.redMultiplier;
        greenMultiplier *= second.greenMultiplier;
        blueMultiplier *= second.blueMultiplier;
        alphaMultiplier *= second.alphaMultiplier;
    }
    public function toString():String {
        return "(redMultiplier=" + redMultiplier + ", greenMultiplier=" + greenMultiplier + ", blueMultiplier=" +
               blueMultiplier + ", alphaMultiplier=" + alphaMultiplier + ", redOffset=" + redOffset +
               ", greenOffset=" + greenOffset + ", blueOffset=" + blueOffset + ", alphaOffset=" + alphaOffset + ")";
    }
}
}
