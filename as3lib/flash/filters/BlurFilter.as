package flash.filters {
// The render filter reads these slots in declaration order: keep it.
public final class BlurFilter extends BitmapFilter {
    public var blurX:Number;
    public var blurY:Number;
    public var quality:int;
    public function BlurFilter(blurX:Number = 4.0, blurY:Number = 4.0, quality:int = 1) {
        super();
        this.blurX = blurX;
        this.blurY = blurY;
        this.quality = quality;
    }
    override public function clone():BitmapFilter {
        return new BlurFilter(blurX, blurY, quality);
    }
}
}
