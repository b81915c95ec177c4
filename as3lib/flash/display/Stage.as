package flash.display {
import __pennon__.stub_method;
import flash.errors.IllegalOperationError;
import flash.accessibility.AccessibilityImplementation;
import flash.accessibility.AccessibilityProperties;
import flash.geom.Rectangle;
import flash.geom.Transform;
import flash.media.StageVideo;
import flash.text.TextSnapshot;
public class Stage extends DisplayObjectContainer {
    private var _fullScreenSourceRect:Rectangle = null;
    private var _colorCorrection:String = "default";
    private var _mouseLock:Boolean = false;
    public function Stage() {
        super();
    }
    public native function get align():String;
    public native function set align(v:String):void;
    public native function get browserZoomFactor():Number;
    public native function get color():uint;
    public native function set color(v:uint):void;
    public native function get contentsScaleFactor():Number;
    public native function get displayState():String;
    public native function set displayState(v:String):void;
    public native function get focus():InteractiveObject;
    public native function set focus(v:InteractiveObject):void;
    public native function get frameRate():Number;
    public native function set frameRate(v:Number):void;
    public native function get fullScreenWidth():uint;
    public native function get fullScreenHeight():uint;
    public native function get scaleMode():String;
    public native function set scaleMode(v:String):void;
    public native function get showDefaultContextMenu():Boolean;
    public native function set showDefaultContextMenu(v:Boolean):void;
    public function get stage3Ds():Vector.<Stage3D> {
        return this.getStage3Ds() as Vector.<Stage3D>;
    }
    // The four layers, made with the stage.
    private native function getStage3Ds():Object;
    public native function get stageWidth():int;
    public native function set stageWidth(v:int):void;
    public native function get stageHeight():int;
    public native function set stageHeight(v:int):void;
    public native function get stageFocusRect():Boolean;
    public native function set stageFocusRect(v:Boolean):void;
    public native function get allowsFullScreen():Boolean;
    public native function get allowsFullScreenInteractive():Boolean;
    public native function get quality():String;
    public native function set quality(v:String):void;
    public native function invalidate():void;
    override public function get tabChildren():Boolean {
        return true;
    }
    override public native function set tabChildren(v:Boolean):void;
    public static function get supportsOrientationChange():Boolean {
        return false;
    }
    public function isFocusInaccessible():Boolean {
        return false;
    }
    public function get fullScreenSourceRect():Rectangle {
        return this._fullScreenSourceRect;
    }
    public function set fullScreenSourceRect(v:Rectangle):void {
        this._fullScreenSourceRect = v;
    }
    public function get wmodeGPU():Boolean {
        return true;
    }
    public function get softKeyboardRect():Rectangle {
        return new Rectangle(0, 0, 0, 0);
    }
    // No video planes under the display list: an empty list, so movies fall
    // back to Video (OSMF reads its length whenever the stage has the name).
    public function get stageVideos():Vector.<StageVideo> {
        return new Vector.<StageVideo>();
    }
    public function get displayContextInfo():String {
        return null;
    }
    public function get colorCorrection():String {
        return this._colorCorrection;
    }
    public function set colorCorrection(v:String):void {
        if (v == null) {
            Error.throwError(TypeError, 2007, "colorCorrection");
        }
        this._colorCorrection = v;
    }
    public function get colorCorrectionSupport():String {
        return "unsupported";
    }
    public function get mouseLock():Boolean {
        return this._mouseLock;
    }
    public function set mouseLock(v:Boolean):void {
        this._mouseLock = v;
    }
    public function get supportedOrientations():Vector.<String> {
        return new Vector.<String>();
    }
    public function get autoOrients():Boolean {
        return false;
    }
    public function set autoOrients(v:Boolean):void {
    }
    public function get orientation():String {
        return "unknown";
    }
    public function get deviceOrientation():String {
        return "unknown";
    }
    public function setOrientation(newOrientation:String):void {
    }
    public function setAspectRatio(newAspectRatio:String):void {
    }
    override public function get textSnapshot():TextSnapshot {
        Error.throwError(IllegalOperationError, 2071);
        return null;
    }
    override public function set accessibilityImplementation(v:AccessibilityImplementation):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set accessibilityProperties(v:AccessibilityProperties):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set transform(v:Transform):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set alpha(v:Number):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set blendMode(v:String):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set cacheAsBitmap(v:Boolean):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set contextMenu(v:Object):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set filters(v:Array):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set focusRect(v:Object):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set height(v:Number):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set mask(v:DisplayObject):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set mouseEnabled(v:Boolean):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set name(v:String):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set opaqueBackground(v:Object):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set rotation(v:Number):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set rotationX(v:Number):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set rotationY(v:Number):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set rotationZ(v:Number):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set scale9Grid(v:Rectangle):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set scaleX(v:Number):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set scaleY(v:Number):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set scaleZ(v:Number):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set scrollRect(v:Rectangle):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set tabEnabled(v:Boolean):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set tabIndex(v:int):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set visible(v:Boolean):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set width(v:Number):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set x(v:Number):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set y(v:Number):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    override public function set z(v:Number):void {
        Error.throwError(IllegalOperationError, 2071);
    }
    public function get nativeWindow():NativeWindow { return null; }
    public function get vsyncEnabled():Boolean { return true; }
    public function set vsyncEnabled(value:Boolean):void {}
    public function assignFocus(objectToFocus:InteractiveObject, direction:String):void {
        stub_method("flash.display.Stage", "assignFocus");
        this.focus = objectToFocus;
    }
}
}
