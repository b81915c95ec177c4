package flash.errors {
public dynamic class DRMManagerError extends Error {
    public function DRMManagerError(message:String, id:int, subErrorID:int) {
        super(message, id);
        this.name = "DRMManagerError"; this._subErrorID = subErrorID;
    }
    private var _subErrorID:int;
    DRMManagerError.prototype.name = "DRMManagerError";
    public function get subErrorID():int { return this._subErrorID; }
    public function toString():String { return "[DRMManagerError errorID=" + this.errorID + " subErrorID=" + this._subErrorID + " message=" + this.message + "]"; }
}
}
