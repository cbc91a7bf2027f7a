; Level load (game state 2), the player's start position and the block-map decompressor
; (bank 0).

.include "../include/hardware.inc"
.include "../include/hram.inc"
.include "../include/sram.inc"
.include "../include/wram.inc"
.bank 0
; The block map of a level: a run-length stream from the mapped bank unpacked into
; 0xB000-0xDFFF (48 rows of 256 blocks). A control byte below 0x80 is one block; 0x80 or more
; writes its low seven bits once and then as many more times as the next byte says (0 = 256).
; At every row boundary the decoder stops at 0xE000 or reads a new control byte, dropping what
; is left of a run.
.body $0361, $03AE
.entry func_0361
    ld a, [sA812]           ; the map's stream address from the table at 0x42F0
    and $0F
    sla a
    ld e, a
    ld d, $00
    ld hl, $42F0
    add hl, de
    ld a, [hl+]
    ld e, a
    ld a, [hl]
    ld d, a
    ld hl, MBC_RAM_ENABLE   ; cartridge RAM on, RAM bank 0, register 0x6000 = 1
    ld a, $0A
    ld [hl], a
    ld h, high(MBC_RAM_BANK)
    ld a, $00
    ld [hl], a
    ld h, $60
    ld a, $01
    ld [hl], a
    ld hl, sB000
.assert $0386
.control:
    ld a, [de]
    inc de
    bit 7, a
    jr nz, .run
    ld [hl+], a
    ld a, l
    and a
    jr nz, .control
    jr .boundary
.run:
    and $7F
    ld [hl+], a
    ld c, a
    ld a, l
    and a
    jr z, .boundary
    ld a, [de]
    inc de
    ld b, a
.assert $039E
.run_loop:
    ld [hl], c
    inc hl
    ld a, l
    and a
    jr z, .boundary
    dec b
    jr nz, .run_loop
    jr .control
.assert $03A9
.boundary:
    ld a, h
    cp $E0
    jr nz, .control
    ret
.assert $03AF
.endbody

; Game state 2: the level whose header lies at 0xA800-0xA813 is prepared.
.body $03F1, $04F0
.assert $03F1
.entry func_03f1
    call func_2d41              ; sprite buffer cleared
    call func_0f2a
    ld a, $08               ; the level's work-area block from bank 08
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, [sA80C]
    ld h, a
    ld a, [sA80B]
    ld l, a
    ld de, sA600
.work_area:
    ld a, [hl+]
    ld [de], a
    inc de
    ld a, d
    cp $A8
    jr nz, .work_area
    ld a, [sA80D]           ; the level's own bank
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, [$4000]           ; record n of the first array: the screens' edge flags
    ld l, a
    ld a, [$4001]
    ld h, a
    ld a, [sA812]
    and $0F
    ld b, a
    sla a
    add b
    ld b, a
    and $F0
    swap a
    ld d, a
    ld a, b
    and $0F
    swap a
    ld e, a
    add hl, de
    ld de, sA960
    ld b, $30
.edge_flags:
    ld a, [hl+]
    ld [de], a
    inc de
    dec b
    jr nz, .edge_flags
    ld a, [sA80D]
    ld [sA24E], a
    ld [MBC_BANK], a
    ld a, [$4002]           ; record n of the second array: the screens' event scripts
    ld l, a
    ld a, [$4003]
    ld h, a
    ld a, [sA812]
    and $0F
    ld b, a
    sla a
    add b
    ld b, a
    and $F0
    swap a
    ld d, a
    ld a, b
    and $0F
    swap a
    ld e, a
    add hl, de
    ld de, sA900
    ld b, $30
.scripts:
    ld a, [hl+]
    ld [de], a
    inc de
    dec b
    jr nz, .scripts
    ld a, [sA80E]
    ld [sA292], a
    ld a, [sA80D]
    ld [sA258], a
    ld a, [sA812]
    and $F0
    ld [sA28B], a
    xor a
    ld [sA20E], a
    ld [sA2A7], a
    ld [sA248], a
    ld [sA26E], a
    ld hl, sAA80            ; byte 0 of eight 16-byte records
.records:
    xor a
    ld [hl], a
    ld a, l
    add $10
    ld l, a
    jr nz, .records
    ld a, [sA813]
    ld [sA255], a
    xor a
    ld [sA254], a
    ld [sA2B4], a
    ld a, $30
    ld [sA24B], a
    ld a, [sA269]           ; auto-scroll flag of the level
    ld e, a
    ld d, $00
    ld hl, $1F71
    add hl, de
    ld a, [hl]
    ld [sA2C8], a
    ld a, [sA257]           ; a pending level-entry sound
    and a
    jr z, .no_entry_sound
    ld a, $04
    ld [sA271], a
    ld a, $40
    ld [sA272], a
    ld a, $04
    ld [sA468], a
    xor a
    ld [sA257], a
.no_entry_sound:
    ld a, [sA269]
    ld e, a
    ld d, $00
    ld hl, $1F91
    add hl, de
    ld a, [hl]
    ld [sA287], a
    ldh a, [hFF9B]
    inc a
    ldh [hFF9B], a
    ret
.assert $04EF
; Nothing reaches the two bytes between the RET and the next routine at 0x04F1.
.unreached $04EF, $04F0
.endbody

; The player at the level's start position, the player variables reset. Returns A = 1.
.body $0F2A, $0F70
.entry func_0f2a
    ld a, [sA802]
    ldh [hFFC2], a
    ld a, [sA800]
    ldh [hFFC0], a
    ld [sA20C], a
    ld a, [sA803]
    ldh [hFFC3], a
    ld a, [sA801]
    ldh [hFFC1], a
    ld a, $80
    ld [sA200], a
    ld a, $18
    ld [sA201], a
    ld a, $01
    ld [sA22B], a
    xor a
    ld [sA271], a
    ld [sA279], a
    ld [sA23D], a
    ld [sA24F], a
    ld [sA224], a
    ld a, $40
    ld [sA266], a
    ld [sA23B], a
    ld [sA23C], a
    ld a, $01
    ld [sA267], a
    ret
.assert $0F71
.endbody
