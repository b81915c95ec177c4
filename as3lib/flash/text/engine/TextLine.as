package flash.text.engine {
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
}
}
