package flash.filters {
// The render filter reads these slots in declaration order: keep it.
public final class GlowFilter extends BitmapFilter {
    public var alpha:Number;
    public var blurX:Number;
    public var blurY:Number;
    public var color:uint;
    public var inner:Boolean;
    public var knockout:Boolean;
    public var quality:int;
    public var strength:Number;
    public function GlowFilter(color:uint = 0xFF0000, alpha:Number = 1.0, blurX:Number = 6.0, blurY:Number = 6.0,
                               strength:Number = 2, quality:int = 1, inner:Boolean = false, knockout:Boolean = false) {
        super();
        this.color = color;
        this.alpha = alpha;
        this.blurX = blurX;
        this.blurY = blurY;
        this.strength = strength;
        this.quality = quality;
        this.inner = inner;
        this.knockout = knockout;
    }
    override public function clone():BitmapFilter {
        return new GlowFilter(color, alpha, blurX, blurY, strength, quality, inner, knockout);
    }
}
}
