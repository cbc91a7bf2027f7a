; The LCD STAT interrupt handler and the palette-set load.
.bank 0

; In state 4 the background palette becomes 0xE4; A and the flags of the interrupted code
; change, as the game has it.
; The bytes in front of the handler are data.
.data $35ea, $3729

.body $372a, $3734
.entry func_372a
    ldh a, [$ff9b]
    cp $04
    jr nz, .done
    ld a, $e4
    ldh [$ff47], a
.done:
.assert $3734
    reti
.endbody

; 64 bytes of colour data from bank 0x26 at HL into the WRAM buffer at 0xD200 (the caller has
; selected WRAM bank 2), then the bank that 0xA24E names again.
.body $1905, $1919
.entry func_1905
    ld a, $26
    ld [$2100], a       ; the shadow unchanged
    ld bc, $0040
    ld de, $d200
    call $0336
.assert $1913
    ld a, [$a24e]
.assert $1916
    call $2b0c          ; select bank A (shadow and register)
.assert $1919
    ret
.endbody
