package flash.display {
public dynamic class MovieClip extends Sprite {
    public native function get currentFrame():int;
    public native function get totalFrames():int;
    public native function get framesLoaded():int;
    public native function get currentLabel():String;
    public native function get currentFrameLabel():String;
    public native function gotoAndPlay(frame:Object, scene:String = null):void;
    public native function gotoAndStop(frame:Object, scene:String = null):void;
    public native function nextFrame():void;
    public native function prevFrame():void;
    public native function play():void;
    public native function stop():void;
    public native function addFrameScript(...args):void;
}
}
