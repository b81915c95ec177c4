package flash.filters {
// The render filter reads these slots in declaration order: keep it.
public final class GradientGlowFilter extends BitmapFilter {
    private var _alphas:Array;
    private var _angle:Number;
    private var _blurX:Number;
    private var _blurY:Number;
    private var _colors:Array;
    private var _distance:Number;
    private var _knockout:Boolean;
    private var _quality:int;
    private var _ratios:Array;
    private var _strength:Number;
    private var _type:String;
    public function GradientGlowFilter(distance:Number = 4.0, angle:Number = 45, colors:Array = null, alphas:Array = null,
                       ratios:Array = null, blurX:Number = 4.0, blurY:Number = 4.0, strength:Number = 1,
                       quality:int = 1, type:String = "inner", knockout:Boolean = false) {
        super();
        _distance = distance;
        _angle = angle;
        _colors = colors;
        _alphas = alphas;
        _ratios = ratios;
        _blurX = blurX;
        _blurY = blurY;
        _strength = strength;
        _quality = quality;
        _type = type;
        _knockout = knockout;
    }
    public function get alphas():Array { return _alphas; }
    public function set alphas(v:Array):void { _alphas = v; }
    public function get angle():Number { return _angle; }
    public function set angle(v:Number):void { _angle = v; }
    public function get blurX():Number { return _blurX; }
    public function set blurX(v:Number):void { _blurX = v; }
    public function get blurY():Number { return _blurY; }
    public function set blurY(v:Number):void { _blurY = v; }
    public function get colors():Array { return _colors; }
    public function set colors(v:Array):void { _colors = v; }
    public function get distance():Number { return _distance; }
    public function set distance(v:Number):void { _distance = v; }
    public function get knockout():Boolean { return _knockout; }
    public function set knockout(v:Boolean):void { _knockout = v; }
    public function get quality():int { return _quality; }
    public function set quality(v:int):void { _quality = v; }
    public function get ratios():Array { return _ratios; }
    public function set ratios(v:Array):void { _ratios = v; }
    public function get strength():Number { return _strength; }
    public function set strength(v:Number):void { _strength = v; }
    public function get type():String { return _type; }
    public function set type(v:String):void { _type = v; }
    override public function clone():BitmapFilter {
        return new GradientGlowFilter(_distance, _angle, _colors, _alphas, _ratios, _blurX, _blurY, _strength, _quality, _type,
                      _knockout);
    }
}
}
