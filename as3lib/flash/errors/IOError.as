package flash.errors {
public dynamic class IOError extends Error {
    public function IOError(message:String = "", id:int = 0) {
        super(message, id);
        this.name = "IOError";
    }
    IOError.prototype.name = "IOError";
}
}
