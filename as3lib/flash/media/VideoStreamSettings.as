package flash.media {
public class VideoStreamSettings {
    public function VideoStreamSettings() {
    }
    internal var _bandwidth:int = 16384;
    internal var _codec:String = "SorensonSpark";
    internal var _fps:Number = 15;
    internal var _height:int = 240;
    internal var _keyFrameInterval:int = 15;
    internal var _quality:int = 0;
    internal var _width:int = 320;
    public function get bandwidth():int { return this._bandwidth; }
    public function get codec():String { return this._codec; }
    public function get fps():Number { return this._fps; }
    public function get height():int { return this._height; }
    public function get keyFrameInterval():int { return this._keyFrameInterval; }
    public function get quality():int { return this._quality; }
    public function get width():int { return this._width; }
    public function setKeyFrameInterval(keyFrameInterval:int):void { this._keyFrameInterval = keyFrameInterval; }
    public function setMode(width:int, height:int, fps:Number):void {this._width = width; this._height = height; this._fps = fps;}
    public function setQuality(bandwidth:int, quality:int):void {this._bandwidth = bandwidth; this._quality = quality;}
}
}
