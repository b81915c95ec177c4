package flash.media {
public class SoundTransform {
    private var _leftToLeft:Number;
    private var _leftToRight:Number;
    private var _rightToLeft:Number;
    private var _rightToRight:Number;
    private var _volume:Number;
    public function SoundTransform(vol:Number = 1, panning:Number = 0) {
        this.volume = vol;
        this.pan = panning;
    }
    public function get leftToLeft():Number { return this._leftToLeft; }
    public function set leftToLeft(v:Number):void { this._leftToLeft = v; }
    public function get leftToRight():Number { return this._leftToRight; }
    public function set leftToRight(v:Number):void { this._leftToRight = v; }
    public function get rightToLeft():Number { return this._rightToLeft; }
    public function set rightToLeft(v:Number):void { this._rightToLeft = v; }
    public function get rightToRight():Number { return this._rightToRight; }
    public function set rightToRight(v:Number):void { this._rightToRight = v; }
    public function get volume():Number { return this._volume; }
    public function set volume(v:Number):void { this._volume = v; }
    public function get pan():Number {
        if (this._leftToRight == 0 && this._rightToLeft == 0) return 1 - this._leftToLeft * this._leftToLeft;
        return 0;
    }
    public function set pan(p:Number):void {
        this._leftToLeft = Math.sqrt(1 - p);
        this._rightToRight = Math.sqrt(1 + p);
        this._leftToRight = 0;
        this._rightToLeft = 0;
    }
}
}
