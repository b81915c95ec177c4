package flash.text {
import __pennon__.stub_method;
import flash.display.DisplayObject;
import flash.display.InteractiveObject;
import flash.geom.Rectangle;
public class TextField extends InteractiveObject {
    private var _styleSheet:StyleSheet = null;
    private var _useRichTextClipboard:Boolean = false;
    public function TextField() {
        super();
    }
    public native function get alwaysShowSelection():Boolean;
    public native function set alwaysShowSelection(v:Boolean):void;
    public native function get autoSize():String;
    public native function set autoSize(v:String):void;
    public native function get background():Boolean;
    public native function set background(v:Boolean):void;
    public native function get backgroundColor():uint;
    public native function set backgroundColor(v:uint):void;
    public native function get border():Boolean;
    public native function set border(v:Boolean):void;
    public native function get borderColor():uint;
    public native function set borderColor(v:uint):void;
    public native function get bottomScrollV():int;
    public native function get condenseWhite():Boolean;
    public native function set condenseWhite(v:Boolean):void;
    public native function get defaultTextFormat():TextFormat;
    public native function set defaultTextFormat(v:TextFormat):void;
    public native function get displayAsPassword():Boolean;
    public native function set displayAsPassword(v:Boolean):void;
    public native function get embedFonts():Boolean;
    public native function set embedFonts(v:Boolean):void;
    public native function get htmlText():String;
    public native function set htmlText(v:String):void;
    public native function get length():int;
    public native function get maxChars():int;
    public native function set maxChars(v:int):void;
    public native function get maxScrollH():int;
    public native function get maxScrollV():int;
    public native function get mouseWheelEnabled():Boolean;
    public native function set mouseWheelEnabled(v:Boolean):void;
    public native function get multiline():Boolean;
    public native function set multiline(v:Boolean):void;
    public native function get restrict():String;
    public native function set restrict(v:String):void;
    public native function get scrollH():int;
    public native function set scrollH(v:int):void;
    public native function get scrollV():int;
    public native function set scrollV(v:int):void;
    public native function get selectable():Boolean;
    public native function set selectable(v:Boolean):void;
    public native function get styleSheet():StyleSheet;
    public native function set styleSheet(v:StyleSheet):void;
    public native function get text():String;
    public native function set text(v:String):void;
    public native function get textColor():uint;
    public native function set textColor(v:uint):void;
    public native function get textHeight():Number;
    public native function get textWidth():Number;
    public native function get type():String;
    public native function set type(v:String):void;
    public native function get wordWrap():Boolean;
    public native function set wordWrap(v:Boolean):void;
    public native function get antiAliasType():String;
    public native function set antiAliasType(v:String):void;
    public native function get gridFitType():String;
    public native function set gridFitType(v:String):void;
    public native function get thickness():Number;
    public native function set thickness(v:Number):void;
    public native function get sharpness():Number;
    public native function set sharpness(v:Number):void;
    public native function get numLines():int;
    public native function get caretIndex():int;
    public native function get selectionBeginIndex():int;
    public native function get selectionEndIndex():int;
    public native function get selectedText():String;
    public function get useRichTextClipboard():Boolean {
        return this._useRichTextClipboard;
    }
    public function set useRichTextClipboard(v:Boolean):void {
        this._useRichTextClipboard = v;
    }
    public function get textInteractionMode():String {
        return "normal";
    }
    public function getImageReference(id:String):DisplayObject {
        return null;
    }
    public static function isFontCompatible(fontName:String, fontStyle:String):Boolean {
        return false;
    }
    public native function appendText(newText:String):void;
    public native function replaceText(beginIndex:int, endIndex:int, newText:String):void;
    public native function replaceSelectedText(value:String):void;
    public native function setSelection(beginIndex:int, endIndex:int):void;
    public native function getTextFormat(beginIndex:int = -1, endIndex:int = -1):TextFormat;
    public native function setTextFormat(format:TextFormat, beginIndex:int = -1, endIndex:int = -1):void;
    public native function getTextRuns():Array;
    public native function getLineMetrics(lineIndex:int):TextLineMetrics;
    public native function getLineLength(lineIndex:int):int;
    public native function getLineOffset(lineIndex:int):int;
    public native function getLineText(lineIndex:int):String;
    public native function getLineIndexOfChar(charIndex:int):int;
    public native function getLineIndexAtPoint(x:Number, y:Number):int;
    public native function getCharIndexAtPoint(x:Number, y:Number):int;
    public native function getCharBoundaries(charIndex:int):Rectangle;
    public native function getFirstCharInParagraph(charIndex:int):int;
    public native function getParagraphLength(charIndex:int):int;
    public function copyRichText():String {
        stub_method("flash.text.TextField", "copyRichText");
        return "";
    }
    public function pasteRichText(richText:String):Boolean {
        stub_method("flash.text.TextField", "pasteRichText");
        return false;
    }
    public function insertXMLText(beginIndex:int, endIndex:int, richText:String, pasting:Boolean = false):void {
        stub_method("flash.text.TextField", "insertXMLText");
    }
}
}
