package flash.net {
public final class NetStreamInfo {
    public function NetStreamInfo(curBPS:Number, byteCount:Number, maxBPS:Number, audioBPS:Number, audioByteCount:Number, videoBPS:Number, videoByteCount:Number, dataBPS:Number, dataByteCount:Number, playbackBPS:Number, droppedFrames:Number, audioBufferByteLength:Number, videoBufferByteLength:Number, dataBufferByteLength:Number, audioBufferLength:Number, videoBufferLength:Number, dataBufferLength:Number, srtt:Number, audioLossRate:Number, videoLossRate:Number, metaData:Object = null, xmpData:Object = null, uri:String = null, resourceName:String = null, isLive:Boolean = true) {
        this._currentBytesPerSecond = curBPS; this._byteCount = byteCount; this._maxBytesPerSecond = maxBPS; this._audioBytesPerSecond = audioBPS; this._audioByteCount = audioByteCount; this._videoBytesPerSecond = videoBPS; this._videoByteCount = videoByteCount; this._dataBytesPerSecond = dataBPS; this._dataByteCount = dataByteCount; this._playbackBytesPerSecond = playbackBPS; this._droppedFrames = droppedFrames; this._audioBufferByteLength = audioBufferByteLength; this._videoBufferByteLength = videoBufferByteLength; this._dataBufferByteLength = dataBufferByteLength; this._audioBufferLength = audioBufferLength; this._videoBufferLength = videoBufferLength; this._dataBufferLength = dataBufferLength; this._SRTT = srtt; this._audioLossRate = audioLossRate; this._videoLossRate = videoLossRate; this._metaData = metaData; this._xmpData = xmpData; this._uri = uri; this._resourceName = resourceName; this._isLive = isLive;
    }
    private var _currentBytesPerSecond:Number;
    public function get currentBytesPerSecond():Number { return this._currentBytesPerSecond; }
    private var _byteCount:Number;
    public function get byteCount():Number { return this._byteCount; }
    private var _maxBytesPerSecond:Number;
    public function get maxBytesPerSecond():Number { return this._maxBytesPerSecond; }
    private var _audioBytesPerSecond:Number;
    public function get audioBytesPerSecond():Number { return this._audioBytesPerSecond; }
    private var _audioByteCount:Number;
    public function get audioByteCount():Number { return this._audioByteCount; }
    private var _videoBytesPerSecond:Number;
    public function get videoBytesPerSecond():Number { return this._videoBytesPerSecond; }
    private var _videoByteCount:Number;
    public function get videoByteCount():Number { return this._videoByteCount; }
    private var _dataBytesPerSecond:Number;
    public function get dataBytesPerSecond():Number { return this._dataBytesPerSecond; }
    private var _dataByteCount:Number;
    public function get dataByteCount():Number { return this._dataByteCount; }
    private var _playbackBytesPerSecond:Number;
    public function get playbackBytesPerSecond():Number { return this._playbackBytesPerSecond; }
    private var _droppedFrames:Number;
    public function get droppedFrames():Number { return this._droppedFrames; }
    private var _audioBufferByteLength:Number;
    public function get audioBufferByteLength():Number { return this._audioBufferByteLength; }
    private var _videoBufferByteLength:Number;
    public function get videoBufferByteLength():Number { return this._videoBufferByteLength; }
    private var _dataBufferByteLength:Number;
    public function get dataBufferByteLength():Number { return this._dataBufferByteLength; }
    private var _audioBufferLength:Number;
    public function get audioBufferLength():Number { return this._audioBufferLength; }
    private var _videoBufferLength:Number;
    public function get videoBufferLength():Number { return this._videoBufferLength; }
    private var _dataBufferLength:Number;
    public function get dataBufferLength():Number { return this._dataBufferLength; }
    private var _SRTT:Number;
    public function get SRTT():Number { return this._SRTT; }
    private var _audioLossRate:Number;
    public function get audioLossRate():Number { return this._audioLossRate; }
    private var _videoLossRate:Number;
    public function get videoLossRate():Number { return this._videoLossRate; }
    private var _metaData:Object;
    public function get metaData():Object { return this._metaData; }
    private var _xmpData:Object;
    public function get xmpData():Object { return this._xmpData; }
    private var _uri:String;
    public function get uri():String { return this._uri; }
    private var _resourceName:String;
    public function get resourceName():String { return this._resourceName; }
    private var _isLive:Boolean;
    public function get isLive():Boolean { return this._isLive; }
    public function toString():String { return "currentBytesPerSecond=" + this._currentBytesPerSecond + " byteCount=" + this._byteCount + " maxBytesPerSecond=" + this._maxBytesPerSecond + " audioBytesPerSecond=" + this._audioBytesPerSecond + " audioByteCount=" + this._audioByteCount + " videoBytesPerSecond=" + this._videoBytesPerSecond + " videoByteCount=" + this._videoByteCount + " dataBytesPerSecond=" + this._dataBytesPerSecond + " dataByteCount=" + this._dataByteCount + " playbackBytesPerSecond=" + this._playbackBytesPerSecond + " droppedFrames=" + this._droppedFrames + " audioBufferByteLength=" + this._audioBufferByteLength + " videoBufferByteLength=" + this._videoBufferByteLength + " dataBufferByteLength=" + this._dataBufferByteLength + " audioBufferLength=" + this._audioBufferLength + " videoBufferLength=" + this._videoBufferLength + " dataBufferLength=" + this._dataBufferLength + " SRTT=" + this._SRTT + " audioLossRate=" + this._audioLossRate + " videoLossRate=" + this._videoLossRate; }
}
}
