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
    // The three colour offsets as one RGB word.
    public function get color():uint {
        return uint((int(redOffset) << 16) + (int(greenOffset) << 8) + int(blueOffset));
    }
    // The offsets become the colour, the colour multipliers 0; alpha stays.
    public function set color(c:uint):void {
        redMultiplier = greenMultiplier = blueMultiplier = 0;
        redOffset = (c >> 16) & 0xFF;
        greenOffset = (c >> 8) & 0xFF;
        blueOffset = c & 0xFF;
    }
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
