; The door from the object engine into bank 16: every active object comes here once per engine
; pass, through the bank-0 trampoline 0x3A50, with its slot copied into the record
; hFFD0-hFFEF. The contact handler of bank 02 acts first; an object past its set-up then runs
; only on every second pass (its slot parity against the pass parity); a knocked-back object
; hops whatever its kind; everything else goes to its kind routine through one of the two kind
; tables. Kind routines end with RET straight back to the trampoline.

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank $16

.body $4000, $403F
; The current object's behaviour: contacts, pass parity, knock-back, then its kind routine.
.entry func_16_4000
    ld a, [sA224]           ; 0xFF freezes every object
    cp $FF
    ret z
    ld a, [sA24F]           ; while set, no object takes part in contacts
    and a
    jr z, .contacts
    xor a
    ldh [hFFE2], a
.contacts:
    call func_3a8c              ; bank 02's contact handler
    ld a, [sAF3E]           ; the handler may have finished the object for this pass
    and a
    ret nz
    ldh a, [hFFDF]          ; the set-up state runs on every pass
    and a
    jr z, .runs
    ld a, [sAF29]           ; bit 5 of the slot address: the slot's parity
    and $20
    swap a
    srl a
    ld b, a
    ld a, [sAF08]           ; the pass parity
    cp b
    ret nz
.runs:
.assert $402B
    ld a, $01
    ld [sAF09], a           ; the engine clears the contact flags after an object that ran
    ldh a, [hFFEB]
    and a
.assert $4033
    jp nz, func_16_4101     ; knock-back hop
    ld a, [sAF06]
    and a
.assert $403A
    jp nz, func_16_5c04     ; the levels of the second set use the alternate table
.assert $403D
    ldh a, [hFFD5]
    rst $28
.assert $4040
.endbody

; The object kind table: 96 words, kinds 0x00-0x5F.
.data $4040, $40FF

; Kinds without behaviour.
.body $4100, $4100
.entry func_16_4100
    ret
.endbody

; The kind dispatch of the second level set: the alternate object kind table, 112 words, kinds
; 0x00-0x6F.
.body $5C04, $5C06
.entry func_16_5c04
    ldh a, [hFFD5]
    rst $28
.assert $5C07
.endbody

.data $5C07, $5CE6
