package flash.media {
public final class MicrophoneEnhancedOptions {
    private var _autoGain:Boolean = false;
    public function get autoGain():Boolean { return this._autoGain; }
    public function set autoGain(value:Boolean):void { this._autoGain = value; }
    private var _echoPath:int = 128;
    public function get echoPath():int { return this._echoPath; }
    public function set echoPath(value:int):void { this._echoPath = value; }
    private var _isVoiceDetected:int = -1;
    public function get isVoiceDetected():int { return this._isVoiceDetected; }
    public function set isVoiceDetected(value:int):void { this._isVoiceDetected = value; }
    private var _mode:String = "fullDuplex";
    public function get mode():String { return this._mode; }
    public function set mode(value:String):void { this._mode = value; }
    private var _nonLinearProcessing:Boolean = true;
    public function get nonLinearProcessing():Boolean { return this._nonLinearProcessing; }
    public function set nonLinearProcessing(value:Boolean):void { this._nonLinearProcessing = value; }
}
}
