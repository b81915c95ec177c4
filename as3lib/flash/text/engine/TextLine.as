package flash.text.engine {
import __pennon__.stub_getter;
import __pennon__.stub_method;
import flash.display.DisplayObject;
import flash.geom.Rectangle;
import flash.events.EventDispatcher;
import flash.display.DisplayObjectContainer;
public final class TextLine extends DisplayObjectContainer {
    public static const MAX_LINE_WIDTH:int = 1000000;
    public var userData:*;
    private var _textBlock:TextBlock = null;
    private var _previousLine:TextLine = null;
    private var _nextLine:TextLine = null;
    private var _validity:String = "valid";
    private var _released:Boolean = false;
    private var _rawTextLength:Number = 0;
    private var _beginIndex:Number = 0;
    private var _endIndex:Number = 0;
    private var _lineNumber:int = 0;
    private var _specifiedWidth:Number = 0;
    public function TextLine() {
        super();
    }
    public native function get rawTextLength():int;
    public native function get textBlockBeginIndex():int;
    public native function get specifiedWidth():Number;
    public native function get textBlock():TextBlock;
    public native function get ascent():Number;
    public native function get descent():Number;
    public native function get textWidth():Number;
    public native function get textHeight():Number;
    public native function get validity():String;
    public native function set validity(value:String):void;
    public native function get previousLine():TextLine;
    public native function get nextLine():TextLine;
    public native function get hasTabs():Boolean;
    public function get atomCount():int {
        stub_getter("flash.text.engine.TextLine", "atomCount");
        return 0;
    }
    public function get hasGraphicElement():Boolean {
        stub_getter("flash.text.engine.TextLine", "hasGraphicElement");
        return false;
    }
    public function get mirrorRegions():Vector.<TextLineMirrorRegion> {
        stub_getter("flash.text.engine.TextLine", "mirrorRegions");
        return null;
    }
    public function get totalAscent():Number {
        stub_getter("flash.text.engine.TextLine", "totalAscent");
        return 0;
    }
    public function get totalDescent():Number {
        stub_getter("flash.text.engine.TextLine", "totalDescent");
        return 0;
    }
    public function get totalHeight():Number {
        stub_getter("flash.text.engine.TextLine", "totalHeight");
        return 0;
    }
    public function get unjustifiedTextWidth():Number {
        stub_getter("flash.text.engine.TextLine", "unjustifiedTextWidth");
        return 0;
    }
    public function dump():String {
        stub_method("flash.text.engine.TextLine", "dump");
        return null;
    }
    public function flushAtomData():void {
        stub_method("flash.text.engine.TextLine", "flushAtomData");
    }
    public function getAtomBidiLevel(atomIndex:int):int {
        stub_method("flash.text.engine.TextLine", "getAtomBidiLevel");
        return 0;
    }
    public function getAtomBounds(atomIndex:int):Rectangle {
        stub_method("flash.text.engine.TextLine", "getAtomBounds");
        return null;
    }
    public function getAtomCenter(atomIndex:int):Number {
        stub_method("flash.text.engine.TextLine", "getAtomCenter");
        return 0;
    }
    public function getAtomGraphic(atomIndex:int):DisplayObject {
        stub_method("flash.text.engine.TextLine", "getAtomGraphic");
        return null;
    }
    public function getAtomIndexAtCharIndex(charIndex:int):int {
        stub_method("flash.text.engine.TextLine", "getAtomIndexAtCharIndex");
        return 0;
    }
    public function getAtomIndexAtPoint(stageX:Number, stageY:Number):int {
        stub_method("flash.text.engine.TextLine", "getAtomIndexAtPoint");
        return 0;
    }
    public function getAtomTextBlockBeginIndex(atomIndex:int):int {
        stub_method("flash.text.engine.TextLine", "getAtomTextBlockBeginIndex");
        return 0;
    }
    public function getAtomTextBlockEndIndex(atomIndex:int):int {
        stub_method("flash.text.engine.TextLine", "getAtomTextBlockEndIndex");
        return 0;
    }
    public function getAtomTextRotation(atomIndex:int):String {
        stub_method("flash.text.engine.TextLine", "getAtomTextRotation");
        return null;
    }
    public function getAtomWordBoundaryOnLeft(atomIndex:int):Boolean {
        stub_method("flash.text.engine.TextLine", "getAtomWordBoundaryOnLeft");
        return false;
    }
    public function getBaselinePosition(baseline:String):Number {
        stub_method("flash.text.engine.TextLine", "getBaselinePosition");
        return 0;
    }
    public function getMirrorRegion(mirror:EventDispatcher):TextLineMirrorRegion {
        stub_method("flash.text.engine.TextLine", "getMirrorRegion");
        return null;
    }
}
}
