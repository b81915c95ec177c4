package flash.display {
import __pennon__.stub_getter;
import __pennon__.stub_method;
import flash.events.EventDispatcher;
import flash.geom.Rectangle;
public final class Screen extends EventDispatcher {
    public static function get mainScreen():Screen {
        stub_getter("flash.display.Screen", "mainScreen");
        return null;
    }
    public static function get screens():Array {
        stub_getter("flash.display.Screen", "screens");
        return [];
    }
    public static function getScreensForRectangle(rect:Rectangle):Array {
        stub_method("flash.display.Screen", "getScreensForRectangle");
        return [];
    }
    public function get bounds():Rectangle {
        stub_getter("flash.display.Screen", "bounds");
        return null;
    }
    public function get colorDepth():int {
        stub_getter("flash.display.Screen", "colorDepth");
        return 0;
    }
    public function get visibleBounds():Rectangle {
        stub_getter("flash.display.Screen", "visibleBounds");
        return null;
    }
    public function get contentsScaleFactor():Number { return 1; }
}
}
