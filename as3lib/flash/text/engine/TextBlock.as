package flash.text.engine {
import __pennon__.stub_method;
public final class TextBlock {
    public var userData:*;
    public function TextBlock(content:ContentElement = null, tabStops:Vector.<TabStop> = null,
                              textJustifier:TextJustifier = null, lineRotation:String = "rotate0",
                              baselineZero:String = "roman", bidiLevel:int = 0,
                              applyNonLinearFontScaling:Boolean = true,
                              baselineFontDescription:FontDescription = null, baselineFontSize:Number = 12) {
        if (content) this.content = content;
        if (tabStops) this.tabStops = tabStops;
        this.textJustifier = textJustifier ? textJustifier : new SpaceJustifier();
        this.lineRotation = lineRotation;
        if (baselineZero) this.baselineZero = baselineZero;
        if (baselineFontDescription) {
            this.baselineFontDescription = baselineFontDescription;
            this.baselineFontSize = baselineFontSize;
        }
        this.applyNonLinearFontScaling = applyNonLinearFontScaling;
    }
    public function get textJustifier():TextJustifier {
        return getTextJustifier();
    }
    public function set textJustifier(value:TextJustifier):void {
        setTextJustifier(value);
    }
    public function createTextLine(previousLine:TextLine = null, width:Number = 1000000, lineOffset:Number = 0,
                                   fitSomething:Boolean = false):TextLine {
        if (this.content == null) return null;
        if (previousLine != null && (previousLine.validity != "valid" || previousLine.textBlock != this))
            Error.throwError(ArgumentError, 2004);
        if (width < 0 || width > TextLine.MAX_LINE_WIDTH) Error.throwError(ArgumentError, 2004);
        stub_method("flash.text.engine.TextBlock", "createTextLine");
        return DoCreateTextLine(null, previousLine, width, lineOffset, fitSomething);
    }
    public function recreateTextLine(textLine:TextLine, previousLine:TextLine = null, width:Number = 1000000,
                                     lineOffset:Number = 0, fitSomething:Boolean = false):TextLine {
        if (textLine == null) Error.throwError(ArgumentError, 2004);
        if (previousLine != null &&
            (previousLine.validity != "valid" || previousLine.textBlock != this || previousLine == textLine))
            Error.throwError(ArgumentError, 2004);
        if (width < 0 || width > TextLine.MAX_LINE_WIDTH) Error.throwError(ArgumentError, 2004);
        textLine.userData = null;
        stub_method("flash.text.engine.TextBlock", "recreateTextLine");
        return DoCreateTextLine(textLine, previousLine, width, lineOffset, fitSomething);
    }
    public native function get applyNonLinearFontScaling():Boolean;
    public native function set applyNonLinearFontScaling(value:Boolean):void;
    public native function get baselineFontDescription():FontDescription;
    public native function set baselineFontDescription(value:FontDescription):void;
    public native function get baselineFontSize():Number;
    public native function set baselineFontSize(value:Number):void;
    public native function get baselineZero():String;
    public native function set baselineZero(value:String):void;
    public native function get bidiLevel():int;
    public native function set bidiLevel(value:int):void;
    public native function get lineRotation():String;
    public native function set lineRotation(value:String):void;
    public native function get tabStops():Vector.<TabStop>;
    public native function set tabStops(value:Vector.<TabStop>):void;
    private native function getTextJustifier():TextJustifier;
    private native function setTextJustifier(value:TextJustifier):void;
    public native function get content():ContentElement;
    public native function set content(value:ContentElement):void;
    public native function get textLineCreationResult():String;
    public native function get firstInvalidLine():TextLine;
    public native function get firstLine():TextLine;
    public native function get lastLine():TextLine;
    public native function releaseLines(firstLine:TextLine, lastLine:TextLine):void;
    private native function DoCreateTextLine(textLine:TextLine, previousLine:TextLine, width:Number,
                                             lineOffset:Number, fitSomething:Boolean):TextLine;
    public function dump():String {
        stub_method("flash.text.engine.TextBlock", "dump");
        return null;
    }
    public function findNextAtomBoundary(afterCharIndex:int):int {
        stub_method("flash.text.engine.TextBlock", "findNextAtomBoundary");
        return 0;
    }
    public function findNextWordBoundary(afterCharIndex:int):int {
        stub_method("flash.text.engine.TextBlock", "findNextWordBoundary");
        return 0;
    }
    public function findPreviousAtomBoundary(beforeCharIndex:int):int {
        stub_method("flash.text.engine.TextBlock", "findPreviousAtomBoundary");
        return 0;
    }
    public function findPreviousWordBoundary(beforeCharIndex:int):int {
        stub_method("flash.text.engine.TextBlock", "findPreviousWordBoundary");
        return 0;
    }
    public function getTextLineAtCharIndex(charIndex:int):TextLine {
        stub_method("flash.text.engine.TextBlock", "getTextLineAtCharIndex");
        return null;
    }
    public function releaseLineCreationData():void {
        stub_method("flash.text.engine.TextBlock", "releaseLineCreationData");
    }
}
}
