package flash.printing {
import flash.display.Sprite;
import flash.events.EventDispatcher;
import flash.geom.Rectangle;
public class PrintJob extends EventDispatcher {
    public function PrintJob() {
        super();
    }
    public static function get isSupported():Boolean { return false; }
    public static function get active():Boolean { return false; }
    public static function get printers():Vector.<String> { return null; }
    public static function get supportsPageSetupDialog():Boolean { return false; }
    public function get orientation():String { return "portrait"; }
    public function get pageHeight():int { return 0; }
    public function get pageWidth():int { return 0; }
    public function get paperHeight():int { return 0; }
    public function get paperWidth():int { return 0; }
    public function get maxPixelsPerInch():Number { return 0; }
    public function addPage(sprite:Sprite, printArea:Rectangle = null, options:PrintJobOptions = null, frameNum:int = 0):void {}
    public function send():void {}
    public function start():Boolean { return false; }
    public function start2(uiOptions:PrintUIOptions = null, showPrintDialog:Boolean = true):Boolean { return false; }
    public function terminate():void {}
}
}
