package flash.media {
import __pennon__.stub_getter;
import __pennon__.stub_method;
import __pennon__.stub_setter;
import flash.events.EventDispatcher;
import flash.geom.Point;
import flash.geom.Rectangle;
import flash.net.NetStream;
public class StageVideo extends EventDispatcher {
    public function attachNetStream(netStream:NetStream):void {
        stub_method("flash.media.StageVideo", "attachNetStream");
    }
    public function attachCamera(theCamera:Camera):void {
        stub_method("flash.media.StageVideo", "attachCamera");
    }
    public function get colorSpaces():Vector.<String> {
        stub_getter("flash.media.StageVideo", "colorSpaces");
        return new Vector.<String>();
    }
    public function get depth():int {
        stub_getter("flash.media.StageVideo", "depth");
        return 0;
    }
    public function set depth(value:int):void {
        stub_setter("flash.media.StageVideo", "depth");
    }
    public function get pan():Point {
        stub_getter("flash.media.StageVideo", "pan");
        return null;
    }
    public function set pan(value:Point):void {
        stub_setter("flash.media.StageVideo", "pan");
    }
    public function get videoHeight():int {
        stub_getter("flash.media.StageVideo", "videoHeight");
        return 0;
    }
    public function get videoWidth():int {
        stub_getter("flash.media.StageVideo", "videoWidth");
        return 0;
    }
    public function get viewPort():Rectangle {
        stub_getter("flash.media.StageVideo", "viewPort");
        return null;
    }
    public function set viewPort(value:Rectangle):void {
        stub_setter("flash.media.StageVideo", "viewPort");
    }
    public function get zoom():Point {
        stub_getter("flash.media.StageVideo", "zoom");
        return null;
    }
    public function set zoom(value:Point):void {
        stub_setter("flash.media.StageVideo", "zoom");
    }
}
}
