package flash.text.engine {
public final class SpaceJustifier extends TextJustifier {
    private var _letterSpacing:Boolean;
    // Word spacing as multiples of a space: each setter keeps
    // minimum <= optimum <= maximum, all at least 0, and refuses a value that
    // would break it (text layout code sets them in an order that never does).
    private var _minimumSpacing:Number = 0.5;
    private var _optimumSpacing:Number = 1;
    private var _maximumSpacing:Number = 1.5;
    public function SpaceJustifier(locale:String = "en", lineJustification:String = "unjustified",
                                   letterSpacing:Boolean = false) {
        super(locale, lineJustification);
        this._letterSpacing = letterSpacing;
    }
    public function get letterSpacing():Boolean {
        return this._letterSpacing;
    }
    public function set letterSpacing(value:Boolean):void {
        this._letterSpacing = value;
    }
    public function get minimumSpacing():Number {
        return this._minimumSpacing;
    }
    public function set minimumSpacing(value:Number):void {
        if (!(value >= 0 && value <= this._optimumSpacing)) Error.throwError(ArgumentError, 2004);
        this._minimumSpacing = value;
    }
    public function get optimumSpacing():Number {
        return this._optimumSpacing;
    }
    public function set optimumSpacing(value:Number):void {
        if (!(value >= 0 && value >= this._minimumSpacing && value <= this._maximumSpacing))
            Error.throwError(ArgumentError, 2004);
        this._optimumSpacing = value;
    }
    public function get maximumSpacing():Number {
        return this._maximumSpacing;
    }
    public function set maximumSpacing(value:Number):void {
        if (!(value >= 0 && value >= this._optimumSpacing)) Error.throwError(ArgumentError, 2004);
        this._maximumSpacing = value;
    }
    override public function clone():TextJustifier {
        var copy:SpaceJustifier = new SpaceJustifier(this.locale, this.lineJustification, this._letterSpacing);
        copy._minimumSpacing = this._minimumSpacing;
        copy._optimumSpacing = this._optimumSpacing;
        copy._maximumSpacing = this._maximumSpacing;
        return copy;
    }
}
}
